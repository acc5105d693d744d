/*
 * Draws bytes from OpenSSL's generator and spells them as lowercase hex, two digits per byte, and
 * compares secrets with OpenSSL's constant-time comparison after a length check.
 */
#include "web/internal/secure_random.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace web {

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  if (RAND_bytes(buffer.data(), static_cast<int>(bytes)) != 1) {
    throw std::runtime_error("the random generator failed");
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : buffer) {
    // Byte 0x3c gives "3" then "c", so 16 bytes yield 32 characters.
    out += kDigits[b >> 4];
    out += kDigits[b & 0xf];
  }
  return out;
}

bool secretsEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace web
