/*
 * Computes SHA-256 through OpenSSL's EVP digest interface: the constructor sets up a context held
 * in State, update feeds bytes, and hex_digest finishes it and formats the result. sha256_file
 * streams a regular file through these steps piece by piece.
 */
#include "runtime/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "runtime/files.h"

namespace velmora::runtime {

struct Sha256::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(ctx); }
};

// Throws when the context could not be allocated or initialised, so a constructed object holds a
// ready context.
Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (!state_->ctx || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
    EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

std::string Sha256::hex_digest() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // Finalising spends the context; size comes back as 32, giving 64 hex digits.
    EVP_DigestFinal_ex(state_->ctx, digest.data(), &size);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", digest[i]);
    return hex;
}

std::optional<std::string> sha256_file(const std::filesystem::path& path) {
    std::error_code ec;
    // A missing path, a directory or a failed check yields nothing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    Sha256 sha;
    const bool read = read_in_pieces(path, [&](std::string_view piece) {
        sha.update(piece);
        return true;
    });
    if (!read) return std::nullopt;
    return sha.hex_digest();
}

}  // namespace velmora::runtime
