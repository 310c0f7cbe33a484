#pragma once

// Interface texts in the six languages, from the Fluent bundles translations/<code>/tzq.ftl.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "l10n/fluent.h"
#include "l10n/status_line.h"
#include "settings/enums.h"

namespace velmora {

// Folder name below the translations folder, also the bundle's locale: "en-US", "pt-BR", "es", "fr", "cn",
// "nl".
std::string_view language_code(Language language);

// <root>/<code>/tzq.ftl; the program's root is "./translations" of the working folder.
std::filesystem::path translation_file(Language language,
                                       const std::filesystem::path& root = "./translations");

// Reads and parses a language's file into a bundle with the language's locale. A file that cannot be read
// or is not UTF-8, a syntax error, or an id defined twice writes one line on `errors` and gives an empty
// bundle, in which every key translates to itself.
fluent::Bundle load_translation_bundle(Language language, const std::filesystem::path& root,
                                       std::ostream& errors);

// The formatted text of message `key`, its variables taken from `arguments`; the key itself when the
// bundle has no such message or the message has attributes only. Formatting errors are dropped and
// their markers stay in the text.
std::string translate(const fluent::Bundle& bundle, std::string_view key,
                      const fluent::Arguments& arguments = {});

// `key` in `language`. Each language's bundle is read from ./translations once, on its first use, and any
// failure is reported on the error stream then. Never fails.
std::string translate(Language language, std::string_view key, const fluent::Arguments& arguments = {});

// Why a file in `folder` was not written, from the errno of the failure, in `language`: "The folder
// ... is read-only.", "No space left on the device.", "The folder ... does not exist."; none for other
// causes, which have no text of their own.
std::optional<std::string> write_failure_text(Language language, const std::filesystem::path& folder,
                                              int error);

// Every message id the program translates: interface texts, puzzle-theme keys, opening tags and
// variation names. Each translation file defines all of them.
std::span<const std::string_view> message_ids();

}  // namespace velmora
