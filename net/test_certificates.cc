/*
 * Generates a throwaway certificate authority and a server certificate it signs, each with a new
 * P-256 key, and writes them as PEM files for tests. newCertificate builds either a self-signed
 * certificate or one issued by a given certificate and key, adding extensions written in OpenSSL
 * configuration syntax. writeTestCertificates calls it twice, then writePem for the CA, the server
 * certificate and the server key. Any OpenSSL failure throws std::runtime_error through check.
 */
#include "net/test_certificates.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace troka::net {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key newKey() {
  Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
  check(key != nullptr, "key generation");
  return key;
}

bool isAddress(const std::string& name) {
  // 16 bytes fits an IPv6 address. The parsed bytes are discarded; only whether parsing succeeded
  // is used.
  unsigned char bytes[16];
  return inet_pton(AF_INET, name.c_str(), bytes) == 1 || inet_pton(AF_INET6, name.c_str(), bytes) == 1;
}

// A certificate for `key` named `commonName`, valid from an hour ago for a day, with `extensions`
// (name, value in OpenSSL's configuration syntax), signed by `issuerKey` as `issuer` (null:
// signed by itself).
Certificate newCertificate(EVP_PKEY* key, const std::string& commonName, long serial,
                           const std::vector<std::pair<int, std::string>>& extensions,
                           X509* issuer, EVP_PKEY* issuerKey) {
  Certificate cert(X509_new(), &X509_free);
  check(cert != nullptr, "X509_new");
  // Version value 2 means X.509 v3, the version that can carry extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Starting an hour back lets a verifier whose clock runs slightly behind still accept the
  // certificate.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* subject = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
  // A self-signed certificate names itself as its issuer.
  X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : subject);
  X509V3_CTX context;
  // With the issuer in the context, "keyid:always" on the server certificate can copy the CA's
  // subject key identifier.
  X509V3_set_ctx(&context, issuer ? issuer : cert.get(), cert.get(), nullptr, nullptr, 0);
  for (const auto& [nid, value] : extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    // X509_add_ext stores a copy, so the extension is freed right after.
    X509_add_ext(cert.get(), extension, -1);
    X509_EXTENSION_free(extension);
  }
  // Signed with the issuer's key, or with the certificate's own key when it is self-signed.
  check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
  return cert;
}

void writePem(const std::filesystem::path& file, X509* cert, EVP_PKEY* key) {
  std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new_file(file.c_str(), "w"), &BIO_free);
  check(out != nullptr, "cannot write a PEM file");
  // With no certificate, the private key is written instead, unencrypted (no cipher, no password).
  check(cert ? PEM_write_bio_X509(out.get(), cert) == 1
             : PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "PEM output");
}

}  // namespace

TestCertificates writeTestCertificates(const std::filesystem::path& dir,
                                       const std::vector<std::string>& names) {
  std::filesystem::create_directories(dir);
  Key caKey = newKey();
  Certificate ca = newCertificate(caKey.get(), "Autorité de test TROKA", 1,
                                  {{NID_basic_constraints, "critical,CA:TRUE"},
                                   {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                   {NID_subject_key_identifier, "hash"}},
                                  nullptr, nullptr);
  std::string alternativeNames;
  for (const std::string& name : names) {
    if (!alternativeNames.empty()) alternativeNames += ",";
    alternativeNames += (isAddress(name) ? "IP:" : "DNS:") + name;
  }
  Key serverKey = newKey();
  // The common name is the first requested name, or "serveur" when the list is empty.
  Certificate server = newCertificate(serverKey.get(), names.empty() ? "serveur" : names.front(), 2,
                                      {{NID_basic_constraints, "critical,CA:FALSE"},
                                       {NID_ext_key_usage, "serverAuth"},
                                       {NID_subject_alt_name, alternativeNames},
                                       {NID_authority_key_identifier, "keyid:always"}},
                                      ca.get(), caKey.get());
  TestCertificates files{(dir / "ca.pem").string(), (dir / "server.pem").string(),
                         (dir / "server-key.pem").string()};
  writePem(files.caFile, ca.get(), nullptr);
  writePem(files.certFile, server.get(), nullptr);
  // The server key is written on its own, so a test can pair it with a different certificate.
  writePem(files.keyFile, nullptr, serverKey.get());
  return files;
}

}  // namespace troka::net
