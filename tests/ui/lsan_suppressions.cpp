// Fontconfig keeps caches for the life of the process that LeakSanitizer reports as leaks; they are
// not the toolkit's. LeakSanitizer asks this hook for its suppressions (only in sanitizer builds).
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
    return "leak:libfontconfig.so\n";
}
