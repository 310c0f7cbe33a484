// Leaks on purpose, inside a widget callback that Qt calls: LeakSanitizer, run with the suppressions
// of tests/lsan.supp, must still report it. A suppression that names a Qt library would hide it, since
// Qt's frames lie below every callback of ours.

#include <QApplication>
#include <QPixmap>
#include <QWidget>

namespace {

int* volatile leaked = nullptr;

class LeakProbe : public QWidget {
  protected:
    void paintEvent(QPaintEvent*) override {
        leaked = new int[4]{1, 2, 3, 4};
        leaked = nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LeakProbe probe;
    probe.resize(16, 16);
    const QPixmap shot = probe.grab();  // paints once
    return shot.isNull() ? 1 : 0;
}
