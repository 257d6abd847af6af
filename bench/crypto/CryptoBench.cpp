// Costs of the digests and ciphers that run on the main loop: the request
// signature digest of every backend call and the response cache cipher.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/crypto/Crypto.h"

namespace crypto = qf::platform::crypto;

static void BM_Sha512Hex(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(crypto::sha512Hex(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha512Hex)->Arg(64)->Arg(1024)->Arg(64 * 1024);

static void BM_Des3Encrypt(benchmark::State& state) {
  const crypto::Bytes key(24, 0x5a);
  const crypto::Bytes data(static_cast<std::size_t>(state.range(0)), 0x42);
  for (auto _ : state) benchmark::DoNotOptimize(crypto::des3EcbEncrypt(key, data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Des3Encrypt)->Arg(1024)->Arg(64 * 1024);

static void BM_Des3Decrypt(benchmark::State& state) {
  const crypto::Bytes key(24, 0x5a);
  const auto sealed = *crypto::des3EcbEncrypt(key, crypto::Bytes(static_cast<std::size_t>(state.range(0)), 0x42));
  for (auto _ : state) benchmark::DoNotOptimize(crypto::des3EcbDecrypt(key, sealed));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Des3Decrypt)->Arg(1024)->Arg(64 * 1024);

BENCHMARK_MAIN();
