#include "shell/Sha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

namespace vanix {
namespace {

class AlgorithmProvider {
public:
  AlgorithmProvider() {
    if (::BCryptOpenAlgorithmProvider(&handle_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
      handle_ = nullptr;
  }
  ~AlgorithmProvider() {
    if (handle_)
      ::BCryptCloseAlgorithmProvider(handle_, 0);
  }
  AlgorithmProvider(const AlgorithmProvider &) = delete;
  AlgorithmProvider &operator=(const AlgorithmProvider &) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class Hash {
public:
  explicit Hash(BCRYPT_ALG_HANDLE algorithm) {
    if (::BCryptCreateHash(algorithm, &handle_, nullptr, 0, nullptr, 0, 0) != 0)
      handle_ = nullptr;
  }
  ~Hash() {
    if (handle_)
      ::BCryptDestroyHash(handle_);
  }
  Hash(const Hash &) = delete;
  Hash &operator=(const Hash &) = delete;
  BCRYPT_HASH_HANDLE get() const { return handle_; }

private:
  BCRYPT_HASH_HANDLE handle_ = nullptr;
};

} // namespace

std::optional<std::string> Sha256Hex(std::string_view bytes) {
  const AlgorithmProvider algorithm;
  if (!algorithm.get())
    return std::nullopt;
  const Hash hash(algorithm.get());
  if (!hash.get())
    return std::nullopt;
  // In pieces: one call takes at most a ULONG of bytes.
  constexpr std::size_t kPiece = 1u << 30;
  for (std::size_t done = 0; done < bytes.size(); done += kPiece) {
    const std::size_t piece = std::min(kPiece, bytes.size() - done);
    auto *data = reinterpret_cast<PUCHAR>(const_cast<char *>(bytes.data() + done));
    if (::BCryptHashData(hash.get(), data, static_cast<ULONG>(piece), 0) != 0)
      return std::nullopt;
  }
  UCHAR digest[32] = {};
  if (::BCryptFinishHash(hash.get(), digest, sizeof digest, 0) != 0)
    return std::nullopt;
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (UCHAR byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

} // namespace vanix
