#pragma once
// Digests and encodings for what the export writes (OpenSSL's libcrypto): SHA-256 for the
// manifest that lets a site be checked, base64 for the scripts that carry bytes to a page
// opened from disk.

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vxexport {

// SHA-256 of bytes given in pieces; `hex` ends it.
class Sha256 {
 public:
  Sha256();
  void add(std::span<const uint8_t> bytes);
  void add(std::string_view bytes);
  // The digest as 64 lower-case hex digits.
  std::string hex();

 private:
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> context_;
};

std::string sha256_hex(std::span<const uint8_t> bytes);

// Standard base64 with padding, on one line.
std::string base64(std::span<const uint8_t> bytes);

}  // namespace vxexport
