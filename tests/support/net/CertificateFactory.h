#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qf::testing {

// A key and certificate made at test time. PEM for servers, DER for pins.
struct TestCertificate {
  std::vector<uint8_t> der;
  std::string certPem;
  std::string keyPem;
  // Set by CertificateFactory::write.
  std::filesystem::path certFile;  // PEM
  std::filesystem::path keyFile;   // PEM
  std::filesystem::path derFile;   // DER, as the app's pin files are
};

class CertificateFactory {
 public:
  struct Options {
    std::vector<std::string> names{"127.0.0.1", "localhost"};  // IP or DNS subject alternative names
    std::string commonName = "loopback test";
    // Validity relative to now, in seconds.
    long notBefore = -3600;
    long notAfter = 30L * 24 * 3600;
    bool isCa = false;
  };

  static TestCertificate selfSigned(const Options& options);
  static TestCertificate selfSigned() { return selfSigned(Options{}); }
  static TestCertificate issuedBy(const TestCertificate& ca, const Options& options);
  static TestCertificate testCa();

  // Writes "<stem>.pem", "<stem>.key" (0600) and "<stem>.der" into dir, each
  // beside its name and renamed over it, and records the paths.
  static void write(TestCertificate& certificate, const std::filesystem::path& dir, const std::string& stem);
  // The same into the open folder `folder`, whatever its path has become
  // since it was opened; the paths recorded are under `dir`, its name.
  static void write(TestCertificate& certificate, int folder, const std::filesystem::path& dir,
                    const std::string& stem);
};

}  // namespace qf::testing
