#pragma once
// Certificates made at run time for TLS tests, so that no key is ever committed: a throw-away
// certificate authority that issues server certificates for chosen names (DNS names or IP
// addresses). Keys are EC P-256; certificates are valid from an hour ago for two days.

#include <memory>
#include <string>
#include <vector>

namespace Corvel::Peers {

struct IssuedCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const std::string& commonName = "Corvel Test CA");
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    std::string CertificatePem() const;
    // A server certificate whose subject alternative names are `names` ("127.0.0.1" becomes an
    // IP entry, anything else a DNS entry).
    IssuedCertificate Issue(const std::vector<std::string>& names) const;
    // Writes the CA certificate to a new file under the system's temporary folder and returns
    // its path; the file is removed with this object.
    std::string WriteCertificateFile();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace Corvel::Peers
