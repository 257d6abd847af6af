/*
 * Makes throwaway P-256 certificates with OpenSSL and puts them on disk for servers and pins.
 * Every certificate goes through make(), which generates a fresh key, fills in the fields and
 * extensions, signs with either its own key or an issuer's, and exports the result as DER and PEM.
 * Issuing from a CA reads that CA back from its PEM text, so it need not have been written to
 * files. Writing is a separate, later step that also fills in the file paths. Failed checks throw
 * std::runtime_error.
 */
#include "tests/support/net/CertificateFactory.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/runtime/AtomicFile.h"

namespace qf::testing {

namespace {

// One deleter with an overload per OpenSSL type, so the pointers below free themselves when
// check() throws halfway through.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;
using BioPtr = std::unique_ptr<BIO, Free>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

std::string bioText(BIO* bio) {
  char* data = nullptr;
  // The pointer refers to the BIO's own buffer, so the text is copied out before the BIO is freed.
  // The explicit length matters because the buffer is not zero-terminated.
  long len = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(len));
}

KeyPtr newKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key");
  return key;
}

KeyPtr readKey(const std::string& pem) {
  // The BIO reads straight from `pem` without copying it, so the string has to outlive the BIO, as
  // it does here.
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  check(key != nullptr, "read key");
  return key;
}

CertPtr readCert(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  check(cert != nullptr, "read certificate");
  return cert;
}

// `issuer` is needed in the context because the authority key identifier is taken from the
// issuer's certificate, while "hash" works on the subject's public key. Both must be filled in
// before this is called.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  // X509_add_ext stores a copy and -1 appends it, so the local extension is still ours to free.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null issuer certificate and key mean self-signed. The order of steps matters: public key and
// subject name come before the issuer name and the extensions that read them, and the signature
// comes last because it covers all the rest.
TestCertificate make(const CertificateFactory::Options& options, X509* issuerCert, EVP_PKEY* issuerKey) {
  static long serial = 1000;
  KeyPtr key = newKey();
  CertPtr cert(X509_new());
  // X.509 versions count from zero, so 2 means v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial);
  // Offsets are in seconds from now. The default -3600 starts validity an hour ago, and a negative
  // notAfter gives a certificate that has already expired.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), options.notBefore);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), options.notAfter);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(options.commonName.c_str()), -1,
                             -1, 0);
  // A self-signed certificate is its own issuer, so its subject name, set just above, is copied
  // into the issuer field.
  X509* issuer = issuerCert ? issuerCert : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer));
  addExtension(cert.get(), issuer, NID_basic_constraints, options.isCa ? "critical,CA:TRUE" : "critical,CA:FALSE");
  addExtension(cert.get(), issuer, NID_subject_key_identifier, "hash");
  if (options.isCa) addExtension(cert.get(), issuer, NID_key_usage, "critical,keyCertSign,cRLSign,digitalSignature");
  // "always" makes this fail if the issuer has no subject key identifier. Certificates from make()
  // all carry one.
  if (issuerCert) addExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always");
  if (!options.names.empty()) {
    std::string san;
    for (const auto& n : options.names) {
      unsigned char buf[16];
      bool ip = inet_pton(AF_INET, n.c_str(), buf) == 1 || inet_pton(AF_INET6, n.c_str(), buf) == 1;
      if (!san.empty()) san += ",";
      san += (ip ? "IP:" : "DNS:") + n;
    }
    addExtension(cert.get(), issuer, NID_subject_alt_name, san);
  }
  // X509_sign returns the signature's size, or 0 on failure.
  check(X509_sign(cert.get(), issuerKey ? issuerKey : key.get(), EVP_sha256()) > 0, "sign");

  TestCertificate out;
  unsigned char* der = nullptr;
  // With a null output pointer, i2d_X509 allocates the buffer itself, which is why it is released
  // with OPENSSL_free.
  int len = i2d_X509(cert.get(), &der);
  check(len > 0, "der");
  out.der.assign(der, der + len);
  OPENSSL_free(der);
  BioPtr certBio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(certBio.get(), cert.get());
  out.certPem = bioText(certBio.get());
  BioPtr keyBio(BIO_new(BIO_s_mem()));
  // The null cipher leaves the key unencrypted, so a server can load it without a passphrase.
  PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
  out.keyPem = bioText(keyBio.get());
  return out;
}

// Written beside its name and renamed over it, so that a link or a hard link
// standing at the name (the sandbox's state folder may be a person's) is
// replaced, and the file it shares is left as it was.
void writeFile(int folder, const std::string& name, std::string_view bytes, int mode = 0644) {
  const auto error = platform::AtomicFile::writeAt(folder, name, bytes, mode, false);
  // An unset result means the write succeeded; otherwise its text ends up in the exception.
  check(!error, error ? error->c_str() : "write file");
}

}  // namespace

TestCertificate CertificateFactory::selfSigned(const Options& options) { return make(options, nullptr, nullptr); }

// The result holds the new certificate's own key, not the CA's. With options.isCa set it can serve
// as an intermediate and issue further certificates.
TestCertificate CertificateFactory::issuedBy(const TestCertificate& ca, const Options& options) {
  CertPtr caCert = readCert(ca.certPem);
  KeyPtr caKey = readKey(ca.keyPem);
  return make(options, caCert.get(), caKey.get());
}

TestCertificate CertificateFactory::testCa() {
  Options options;
  // A CA is not connected to by name, so it gets no subject alternative names.
  options.names.clear();
  options.commonName = "loopback test CA";
  options.isCa = true;
  return selfSigned(options);
}

void CertificateFactory::write(TestCertificate& certificate, const std::filesystem::path& dir, const std::string& stem) {
  std::filesystem::create_directories(dir);
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  check(folder >= 0, "open folder");
  write(certificate, folder, dir, stem);
  ::close(folder);
}

void CertificateFactory::write(TestCertificate& certificate, int folder, const std::filesystem::path& dir,
                               const std::string& stem) {
  certificate.certFile = dir / (stem + ".pem");
  certificate.keyFile = dir / (stem + ".key");
  certificate.derFile = dir / (stem + ".der");
  writeFile(folder, stem + ".pem", certificate.certPem);
  // A private key, even a test's: the owner's alone.
  writeFile(folder, stem + ".key", certificate.keyPem, 0600);
  // DER is binary and may contain zero bytes, so the view is given its length explicitly.
  writeFile(folder, stem + ".der",
            std::string_view(reinterpret_cast<const char*>(certificate.der.data()), certificate.der.size()));
}

}  // namespace qf::testing
