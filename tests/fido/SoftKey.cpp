/*
 * Emulates a FIDO security key in memory so libfido2 can be tested without hardware. Attach
 * installs I/O callbacks that route libfido2's HID writes into the key's Impl, which assembles
 * CTAPHID frames into a request, answers INIT, U2F registration and the CTAP2 getInfo,
 * makeCredential and getAssertion commands, and queues answer frames for later reads. The public
 * `behaviour` field selects deliberate misbehaviours, and `delayMs` delays answers. A global
 * registry maps each key's "soft:N" node name to the live object so IoOpen can find it.
 * AttachStored instead loads a key from a file on open and writes it back on close when its
 * credentials or counter changed.
 */
#include "fido/SoftKey.h"

#include <cbor.h>
#include <fido.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace varnok::test {

namespace {

using Bytes = std::vector<uint8_t>;

// CTAPHID commands and the CTAP2 ones inside CBOR messages.
constexpr uint8_t kInit = 0x86, kMsg = 0x83, kCbor = 0x90, kError = 0xBF;
// CTAP2 command bytes come first in a kCbor payload, and the status bytes below open every CTAP2
// answer.
constexpr uint8_t kGetInfo = 0x04, kMakeCredential = 0x01, kGetAssertion = 0x02;
constexpr uint8_t kOk = 0x00, kNoCredentials = 0x2E, kDenied = 0x27, kActionTimeout = 0x2F,
                  kInvalidCbor = 0x12, kUnsupportedOption = 0x2B, kInvalidCommand = 0x01;
// U2F: the register instruction and the status words.
constexpr uint8_t kU2fRegister = 0x01;
// A U2F answer ends with one of these status words, written as two bytes, high byte first.
constexpr uint16_t kSwOk = 0x9000, kSwUnknownInstruction = 0x6D00;
// Every HID frame is 64 bytes. An init frame has a 7-byte header (4 channel, command, 2 length),
// which leaves 57 payload bytes. A continuation frame has a 5-byte header (4 channel, sequence),
// which leaves 59.
constexpr size_t kReport = 64;

// A small CBOR writer: what the key answers.
struct Cbor {
  Bytes out;
  // The major type goes in the top three bits. A value below 24 fits in the same byte, a value up
  // to 255 takes one more byte, and a larger one takes two bytes, high byte first. For example,
  // Head(2, 300) gives 0x59 0x01 0x2C.
  void Head(uint8_t major, uint64_t v) {
    const uint8_t m = static_cast<uint8_t>(major << 5);
    if (v < 24) {
      out.push_back(m | static_cast<uint8_t>(v));
    } else if (v < 0x100) {
      out.push_back(m | 24);
      out.push_back(static_cast<uint8_t>(v));
    } else {
      out.push_back(m | 25);
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v));
    }
  }
  Cbor& Int(int64_t v) {
    // A negative value n is written as major type 1 carrying -1-n, so Int(-7) becomes the single
    // byte 0x26.
    if (v >= 0)
      Head(0, static_cast<uint64_t>(v));
    else
      Head(1, static_cast<uint64_t>(-1 - v));
    return *this;
  }
  Cbor& Data(const Bytes& b) {
    Head(2, b.size());
    out.insert(out.end(), b.begin(), b.end());
    return *this;
  }
  Cbor& Text(const std::string& s) {
    Head(3, s.size());
    out.insert(out.end(), s.begin(), s.end());
    return *this;
  }
  Cbor& Array(size_t n) {
    Head(4, n);
    return *this;
  }
  Cbor& Map(size_t n) {
    Head(5, n);
    return *this;
  }
  Cbor& Bool(bool b) {
    // These are the CBOR simple values for true and false.
    out.push_back(b ? 0xF5 : 0xF4);
    return *this;
  }
};

Bytes Sha256(const std::string& text) {
  Bytes h(SHA256_DIGEST_LENGTH);
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), h.data());
  return h;
}

Bytes Random(size_t n) {
  Bytes b(n);
  RAND_bytes(b.data(), static_cast<int>(n));
  return b;
}

struct FreePkey {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, FreePkey>;

// Uses the usual two-call pattern: the first call sizes the buffer and the second signs. The
// length is resized afterwards because DER ECDSA signatures vary in length. Any failure gives an
// empty result.
Bytes Sign(EVP_PKEY* key, const Bytes& message) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  size_t len = 0;
  Bytes sig;
  if (EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
      EVP_DigestSign(ctx, nullptr, &len, message.data(), message.size()) == 1) {
    sig.resize(len);
    if (EVP_DigestSign(ctx, sig.data(), &len, message.data(), message.size()) == 1)
      sig.resize(len);
    else
      sig.clear();
  }
  EVP_MD_CTX_free(ctx);
  return sig;
}

// The uncompressed point 04 || x || y.
Bytes PublicPoint(EVP_PKEY* key) {
  // 65 bytes holds an uncompressed P-256 point (1 + 32 + 32). The result is cut to the length
  // actually written.
  Bytes point(65);
  size_t len = 0;
  EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(), &len);
  point.resize(len);
  return point;
}

// Finds a key of a CBOR map by integer or text.
cbor_item_t* Get(cbor_item_t* map, int64_t key) {
  // Only unsigned integer keys are compared, so a negative key never matches.
  if (!map || !cbor_isa_map(map)) return nullptr;
  cbor_pair* pairs = cbor_map_handle(map);
  for (size_t i = 0; i < cbor_map_size(map); ++i) {
    cbor_item_t* k = pairs[i].key;
    if (cbor_isa_uint(k) && key >= 0 && cbor_get_int(k) == static_cast<uint64_t>(key))
      return pairs[i].value;
  }
  return nullptr;
}

cbor_item_t* Get(cbor_item_t* map, const std::string& key) {
  if (!map || !cbor_isa_map(map)) return nullptr;
  cbor_pair* pairs = cbor_map_handle(map);
  for (size_t i = 0; i < cbor_map_size(map); ++i) {
    cbor_item_t* k = pairs[i].key;
    if (cbor_isa_string(k) && cbor_string_is_definite(k) &&
        std::string(reinterpret_cast<const char*>(cbor_string_handle(k)), cbor_string_length(k)) ==
            key)
      return pairs[i].value;
  }
  return nullptr;
}

Bytes BytesOf(cbor_item_t* item) {
  // An absent item, another type or an indefinite-length string all give empty bytes, so callers
  // read a missing field as empty.
  if (!item || !cbor_isa_bytestring(item) || !cbor_bytestring_is_definite(item)) return {};
  const uint8_t* p = cbor_bytestring_handle(item);
  return Bytes(p, p + cbor_bytestring_length(item));
}

std::string TextOf(cbor_item_t* item) {
  if (!item || !cbor_isa_string(item) || !cbor_string_is_definite(item)) return {};
  return std::string(reinterpret_cast<const char*>(cbor_string_handle(item)),
                     cbor_string_length(item));
}

std::string Hex(const Bytes& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 15]);
  }
  return text;
}

bool FromHex(const std::string& text, Bytes& out) {
  // An odd length fails. Otherwise `out` is replaced two digits at a time.
  if (text.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(text.c_str() + i, "%2x", &value) != 1) return false;
    out.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

// The names used on a saved file's "behaviour" line. Load and Save both translate through this
// table.
const std::pair<SoftKey::Behaviour, const char*> kBehaviourNames[] = {
    {SoftKey::Behaviour::Honest, "honest"},
    {SoftKey::Behaviour::BadSignature, "bad-signature"},
    {SoftKey::Behaviour::Refuses, "refuses"},
    {SoftKey::Behaviour::Untouched, "untouched"},
    {SoftKey::Behaviour::U2fOnly, "u2f-only"},
    {SoftKey::Behaviour::NoInfo, "no-info"},
    {SoftKey::Behaviour::NeedsTouch, "needs-touch"},
    {SoftKey::Behaviour::Silent, "silent"},
};

// A self-signed attestation certificate for the key, in DER, as U2F registration carries.
Bytes Certificate(EVP_PKEY* key) {
  Bytes der;
  X509* cert = X509_new();
  X509_NAME* name = cert ? X509_get_subject_name(cert) : nullptr;
  // Version value 2 means an X.509 v3 certificate. It is valid for one hour from now and its
  // issuer equals its subject. Signing with the credential's own key makes it self-signed. Any
  // failed step leaves the result empty.
  if (name && X509_set_version(cert, 2) == 1 &&
      ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1 &&
      X509_gmtime_adj(X509_getm_notBefore(cert), 0) &&
      X509_gmtime_adj(X509_getm_notAfter(cert), 3600) &&
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>("soft key"), -1, -1,
                                 0) == 1 &&
      X509_set_issuer_name(cert, name) == 1 && X509_set_pubkey(cert, key) == 1 &&
      X509_sign(cert, key, EVP_sha256()) > 0) {
    unsigned char* out = nullptr;
    const int len = i2d_X509(cert, &out);
    if (len > 0) der.assign(out, out + len);
    OPENSSL_free(out);
  }
  X509_free(cert);
  return der;
}

// U2F registrations store an empty rp, so GetAssertion finds them only when asked for an empty
// relying party id.
struct Credential {
  Bytes id;
  std::string rp;
  Pkey key;
};

// Maps node names to live keys. The constructor fills it and the destructor erases from it, both
// under gNodesMutex. gNextNode only grows, so names are never reused.
std::mutex gNodesMutex;
std::map<std::string, SoftKey*> gNodes;
int gNextNode = 1;

}  // namespace

struct SoftKey::Impl {
  SoftKey* owner;
  std::mutex mutex;
  std::vector<Credential> credentials;
  // Each INIT hands out the next channel id, starting at 1.
  uint32_t nextCid = 1;
  // A request being put together from its frames, and the frames of answers to read.
  Bytes request;
  // The payload length announced by the init frame; `request` grows until it reaches this.
  size_t expected = 0;
  // The channel of the request being assembled; every answer frame carries it.
  uint32_t cid = 0;
  uint8_t command = 0;
  // Whole 64-byte answer frames, handed out front first by IoRead.
  std::deque<Bytes> frames;
  // The answer to a key operation waits for the key's delay.
  bool slowAnswer = false;

  // The high bit of byte 4 marks an init frame, which restarts assembly and drops any partial
  // request. A continuation frame appends what is still missing; its sequence byte is not checked.
  // For example, a 100-byte request takes 57 bytes from the init frame and 43 from one
  // continuation. A zero-length request is answered on its init frame alone.
  void Write(const uint8_t* frame) {
    const uint32_t frameCid =
        static_cast<uint32_t>(frame[0]) << 24 | frame[1] << 16 | frame[2] << 8 | frame[3];
    if (frame[4] & 0x80) {
      cid = frameCid;
      command = frame[4];
      expected = static_cast<size_t>(frame[5]) << 8 | frame[6];
      request.assign(frame + 7, frame + 7 + std::min(expected, kReport - 7));
    } else {
      const size_t take = std::min(expected - request.size(), kReport - 5);
      request.insert(request.end(), frame + 5, frame + 5 + take);
    }
    if (request.size() >= expected) Answer();
  }

  // Splits a payload the way Write reads one, always producing at least one frame. An empty
  // payload gives a single init frame with length 0. A 100-byte payload gives an init frame with
  // 57 bytes, then continuation 0 with 43.
  void Reply(uint8_t cmd, const Bytes& payload) {
    size_t sent = 0;
    uint8_t seq = 0;
    bool first = true;
    while (first || sent < payload.size()) {
      Bytes f(kReport, 0);
      f[0] = static_cast<uint8_t>(cid >> 24);
      f[1] = static_cast<uint8_t>(cid >> 16);
      f[2] = static_cast<uint8_t>(cid >> 8);
      f[3] = static_cast<uint8_t>(cid);
      size_t at = 5;
      if (first) {
        f[4] = cmd;
        f[5] = static_cast<uint8_t>(payload.size() >> 8);
        f[6] = static_cast<uint8_t>(payload.size());
        at = 7;
        first = false;
      } else {
        f[4] = seq++;
      }
      const size_t n = std::min(payload.size() - sent, kReport - at);
      std::memcpy(f.data() + at, payload.data() + sent, n);
      sent += n;
      frames.push_back(std::move(f));
    }
  }

  void Answer() {
    const Behaviour b = owner->behaviour;
    if (command == kInit) {
      // A Silent key queues nothing for INIT, so the reader's wait runs out.
      if (b == Behaviour::Silent) return;
      // The INIT answer is the 8-byte nonce, the new channel id (high byte first), protocol
      // version 2, three version bytes and the capability flags: 17 bytes in total.
      Bytes p(request.begin(), request.begin() + 8);  // the nonce
      const uint32_t newCid = nextCid++;
      for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(newCid >> s));
      // CTAPHID 2; CBOR and no U2F messages, or U2F messages only.
      const uint8_t capabilities = b == Behaviour::U2fOnly  ? 0x00
                                   : b == Behaviour::NoInfo ? 0x04
                                                            : 0x04 | 0x08;
      p.insert(p.end(), {2, 1, 0, 0, capabilities});
      Reply(kInit, p);
    } else if (command == kMsg && request.size() >= 7) {
      slowAnswer = true;
      Reply(kMsg, U2f(request));
    } else if (command == kCbor && !request.empty()) {
      slowAnswer = request[0] != kGetInfo;
      Reply(kCbor, Ctap(request[0], Bytes(request.begin() + 1, request.end())));
    } else {
      // An unknown command, or a message too short for its handler, gets a CTAPHID error frame.
      Reply(kError, {0x01});
    }
  }

  // A U2F request in an extended-length APDU: registration only, as U2F-only keys bind.
  Bytes U2f(const Bytes& apdu) {
    // The extended-length APDU keeps its data length in bytes 5 and 6. A registration carries 64
    // bytes: a 32-byte challenge, then the 32-byte application.
    const size_t length = static_cast<size_t>(apdu[5]) << 8 | apdu[6];
    Bytes answer;
    uint16_t status = kSwUnknownInstruction;
    if (apdu[1] == kU2fRegister && length == 64 && apdu.size() >= 7 + length) {
      const Bytes challenge(apdu.begin() + 7, apdu.begin() + 39);
      const Bytes application(apdu.begin() + 39, apdu.begin() + 71);
      Credential cred{Random(32), "", Pkey(EVP_EC_gen("P-256"))};
      const Bytes point = PublicPoint(cred.key.get());
      // The registration signature covers a 0x00 byte, the application, the challenge, the key
      // handle and the public point.
      Bytes signed_{0x00};
      for (const Bytes* part :
           {&application, &challenge, static_cast<const Bytes*>(&cred.id), &point})
        signed_.insert(signed_.end(), part->begin(), part->end());
      // The answer is 0x05, the 65-byte point, the handle length, the handle, the certificate and
      // the signature, followed by the status word.
      answer.push_back(0x05);
      answer.insert(answer.end(), point.begin(), point.end());
      answer.push_back(static_cast<uint8_t>(cred.id.size()));
      answer.insert(answer.end(), cred.id.begin(), cred.id.end());
      const Bytes cert = Certificate(cred.key.get());
      answer.insert(answer.end(), cert.begin(), cert.end());
      const Bytes sig = Sign(cred.key.get(), signed_);
      answer.insert(answer.end(), sig.begin(), sig.end());
      credentials.push_back(std::move(cred));
      status = kSwOk;
    }
    answer.push_back(static_cast<uint8_t>(status >> 8));
    answer.push_back(static_cast<uint8_t>(status));
    return answer;
  }

  Bytes Ctap(uint8_t cmd, const Bytes& body) {
    // A NoInfo key rejects getInfo as an invalid command.
    if (cmd == kGetInfo && owner->behaviour == Behaviour::NoInfo) return {kInvalidCommand};
    if (cmd == kGetInfo) {
      Cbor c;
      // The map holds versions ["FIDO_2_0"], an AAGUID of sixteen 0x5A bytes (the same one
      // MakeCredential writes), and the options rk false and up true.
      c.Map(3).Int(1).Array(1).Text("FIDO_2_0").Int(3).Data(Bytes(16, 0x5A)).Int(4).Map(2);
      c.Text("rk").Bool(false).Text("up").Bool(true);
      Bytes out{kOk};
      out.insert(out.end(), c.out.begin(), c.out.end());
      return out;
    }
    cbor_load_result result{};
    // An unparsable body gets the invalid-CBOR status. A parsed request is released after its
    // handler, which keeps no pointer into it.
    cbor_item_t* req = cbor_load(body.data(), body.size(), &result);
    if (!req) return {kInvalidCbor};
    Bytes out = cmd == kMakeCredential ? MakeCredential(req)
                : cmd == kGetAssertion ? GetAssertion(req)
                                       : Bytes{0x01};
    cbor_decref(&req);
    return out;
  }

  // A missing clientDataHash (key 1) or rp.id (inside key 2) becomes empty rather than an error.
  // Before the COSE key, authData holds 71 bytes: rpIdHash 32, flags 1, a zero counter 4, AAGUID
  // 16, id length 2 and the 16-byte id.
  Bytes MakeCredential(cbor_item_t* req) {
    const Behaviour b = owner->behaviour;
    if (b == Behaviour::Refuses) return {kDenied};
    if (b == Behaviour::Untouched) return {kActionTimeout};
    const Bytes hash = BytesOf(Get(req, 1));
    const std::string rp = TextOf(Get(Get(req, 2), "id"));
    Credential cred{Random(16), rp, Pkey(EVP_EC_gen("P-256"))};
    const Bytes point = PublicPoint(cred.key.get());
    Bytes auth = Sha256(rp);
    // 0x41 sets bit 0 (user present) and bit 6 (attested credential data).
    auth.push_back(0x41);  // user present, credential data attached
    auth.insert(auth.end(), {0, 0, 0, 0});
    auth.insert(auth.end(), 16, 0x5A);
    auth.push_back(0);
    auth.push_back(static_cast<uint8_t>(cred.id.size()));
    auth.insert(auth.end(), cred.id.begin(), cred.id.end());
    Cbor cose;
    // The COSE key: kty 2 (EC2), alg -7 (ES256), crv 1 (P-256), then x and y, which are bytes 1 to
    // 32 and 33 to 64 of the point after its 04 prefix.
    cose.Map(5).Int(1).Int(2).Int(3).Int(-7).Int(-1).Int(1);
    cose.Int(-2).Data(Bytes(point.begin() + 1, point.begin() + 33));
    cose.Int(-3).Data(Bytes(point.begin() + 33, point.end()));
    auth.insert(auth.end(), cose.out.begin(), cose.out.end());
    // The attestation signature covers authData followed by the clientDataHash.
    Bytes signed_ = auth;
    signed_.insert(signed_.end(), hash.begin(), hash.end());
    // Packed self attestation: signed by the new credential itself.
    Cbor c;
    c.Map(3).Int(1).Text("packed").Int(2).Data(auth).Int(3).Map(2);
    c.Text("alg").Int(-7).Text("sig").Data(Sign(cred.key.get(), signed_));
    credentials.push_back(std::move(cred));
    Bytes out{kOk};
    out.insert(out.end(), c.out.begin(), c.out.end());
    return out;
  }

  Bytes GetAssertion(cbor_item_t* req) {
    // The call and its clientDataHash are recorded before any check, so refused requests count
    // too.
    ++owner->assertions;
    const std::string rp = TextOf(Get(req, 1));
    const Bytes hash = BytesOf(Get(req, 2));
    owner->challenges.push_back(hash);
    cbor_item_t* allow = Get(req, 3);
    const Credential* found = nullptr;
    // Takes the first allowList entry whose id matches a credential of the same rp. With no
    // allowList nothing is found, because the key keeps no resident credentials. cbor_array_get
    // adds a reference, hence the decref.
    if (allow && cbor_isa_array(allow))
      for (size_t i = 0; i < cbor_array_size(allow) && !found; ++i) {
        cbor_item_t* d = cbor_array_get(allow, i);
        const Bytes id = BytesOf(Get(d, "id"));
        cbor_decref(&d);
        for (const auto& c : credentials)
          if (c.id == id && c.rp == rp) found = &c;
      }
    if (!found) return {kNoCredentials};
    // Asked without a touch: the user-present flag stays off.
    cbor_item_t* upOption = Get(Get(req, 5), "up");
    // `up` defaults to true when the option is absent. A non-boolean value counts as false.
    const bool up = !upOption || (cbor_is_bool(upOption) && cbor_get_bool(upOption));
    if (!up && owner->behaviour == Behaviour::NeedsTouch) return {kUnsupportedOption};
    Bytes auth = Sha256(rp);
    auth.push_back(up ? 0x01 : 0x00);
    // With keepsCounter, the counter rises by one for each assertion; otherwise it stays 0. It is
    // written high byte first.
    const uint32_t count = owner->keepsCounter ? ++owner->signCount : 0;
    for (int s = 24; s >= 0; s -= 8) auth.push_back(static_cast<uint8_t>(count >> s));
    Bytes message = auth;
    message.insert(message.end(), hash.begin(), hash.end());
    Bytes sig = Sign(found->key.get(), message);
    // Flips one byte of the signature, three from its end, so verification fails.
    if (owner->behaviour == Behaviour::BadSignature) sig[sig.size() - 3] ^= 0x5A;
    Cbor c;
    // The answer map holds the credential descriptor, authData and the signature.
    c.Map(3).Int(1).Map(2).Text("id").Data(found->id).Text("type").Text("public-key");
    c.Int(2).Data(auth).Int(3).Data(sig);
    Bytes out{kOk};
    out.insert(out.end(), c.out.begin(), c.out.end());
    return out;
  }
};

namespace {

void* IoOpen(const char* node) {
  // `node` is the path libfido2 opens. Only a registered "soft:N" name opens, and the handle is
  // the SoftKey itself.
  std::lock_guard lock(gNodesMutex);
  auto it = gNodes.find(node ? node : "");
  if (it == gNodes.end()) return nullptr;
  ++it->second->openHandles;
  return it->second;
}

void IoClose(void* handle) {
  --static_cast<SoftKey*>(handle)->openHandles;
}

// A key opened from its file, stored back there when it made a credential meanwhile.
struct Stored {
  SoftKey key;
  std::string path;
  size_t credentials = 0;
  uint32_t signCount = 0;
};

int IoWrite(void* handle, const unsigned char* buf, size_t len) {
  auto* key = static_cast<SoftKey*>(handle);
  // A report ID byte, then the frame.
  if (!key || len != kReport + 1) return -1;
  SoftKey::Impl& impl = key->Internals();
  std::lock_guard lock(impl.mutex);
  impl.Write(buf + 1);
  return static_cast<int>(len);
}

// Takes the slow flag once, so only the first read after a key operation waits. For example, with
// delay 300 and ms 100 it sleeps 100 and fails. The flag is already cleared, so the next read
// returns the frame at once. Silent is polled every 2 ms without the lock, so another thread can
// change it.
int IoRead(void* handle, unsigned char* buf, size_t len, int ms) {
  auto* key = static_cast<SoftKey*>(handle);
  if (!key || len < kReport) return -1;
  SoftKey::Impl& impl = key->Internals();
  int delay = 0;
  {
    std::lock_guard lock(impl.mutex);
    if (std::exchange(impl.slowAnswer, false)) delay = key->delayMs;
  }
  // Silent: nothing comes, for as long as the reader waits (for ever when it waits without a
  // limit), unless the key is made to speak meanwhile.
  const auto start = std::chrono::steady_clock::now();
  while (key->behaviour == SoftKey::Behaviour::Silent) {
    if (ms >= 0 && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ms))
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (delay > 0) {
    // A key that answers late: nothing within the time asked for.
    if (ms >= 0 && delay > ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  }
  std::lock_guard lock(impl.mutex);
  // Nothing queued: the read fails instead of waiting.
  if (impl.frames.empty()) return -1;
  std::memcpy(buf, impl.frames.front().data(), kReport);
  impl.frames.pop_front();
  return static_cast<int>(kReport);
}

void* StoredOpen(const char* path) {
  // Records the loaded credential count and counter so StoredClose can tell whether they changed.
  auto stored = std::make_unique<Stored>();
  if (!path || !stored->key.Load(path)) return nullptr;
  stored->path = path;
  stored->credentials = stored->key.Internals().credentials.size();
  stored->signCount = stored->key.signCount;
  return stored.release();
}

void StoredClose(void* handle) {
  const std::unique_ptr<Stored> stored(static_cast<Stored*>(handle));
  // Writes the file back only when the credential count or the counter changed; the result of Save
  // is not checked.
  if (stored->key.Internals().credentials.size() != stored->credentials ||
      stored->key.signCount != stored->signCount)
    stored->key.Save(stored->path);
}

int StoredRead(void* handle, unsigned char* buf, size_t len, int ms) {
  return IoRead(&static_cast<Stored*>(handle)->key, buf, len, ms);
}

int StoredWrite(void* handle, const unsigned char* buf, size_t len) {
  return IoWrite(&static_cast<Stored*>(handle)->key, buf, len);
}

}  // namespace

// node_ is the name tests pass to libfido2 as the device path.
SoftKey::SoftKey() : impl_(std::make_unique<Impl>()) {
  impl_->owner = this;
  std::lock_guard lock(gNodesMutex);
  node_ = "soft:" + std::to_string(gNextNode++);
  gNodes[node_] = this;
}

SoftKey::~SoftKey() {
  std::lock_guard lock(gNodesMutex);
  gNodes.erase(node_);
}

void SoftKey::Attach(fido_dev_t* dev) {
  // The table is static, so it outlives every device that points at it.
  static const fido_dev_io_t io = {IoOpen, IoClose, IoRead, IoWrite};
  fido_dev_set_io_functions(dev, &io);
}

void SoftKey::AttachStored(fido_dev_t* dev) {
  static const fido_dev_io_t io = {StoredOpen, StoredClose, StoredRead, StoredWrite};
  fido_dev_set_io_functions(dev, &io);
}

// Parses into locals first, so any bad line returns false and leaves the key as it was. Blank
// lines are skipped and unknown keywords fail. Absent lines give an honest key with no delay and
// counter 0. A credential line holds the rp, the hex id and a hex DER private key.
bool SoftKey::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::vector<Credential> loaded;
  Behaviour loadedBehaviour = Behaviour::Honest;
  int loadedDelay = 0;
  uint32_t loadedCount = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string what;
    if (!(words >> what)) continue;
    if (what == "behaviour") {
      std::string name;
      words >> name;
      bool known = false;
      for (const auto& [b, text] : kBehaviourNames)
        if (name == text) loadedBehaviour = b, known = true;
      if (!known) return false;
    } else if (what == "delay-ms") {
      if (!(words >> loadedDelay)) return false;
    } else if (what == "counter") {
      if (!(words >> loadedCount)) return false;
    } else if (what == "credential") {
      std::string rp, idHex, keyHex;
      Bytes id, der;
      if (!(words >> rp >> idHex >> keyHex) || !FromHex(idHex, id) || !FromHex(keyHex, der))
        return false;
      const unsigned char* p = der.data();
      Pkey key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
      if (!key) return false;
      loaded.push_back({std::move(id), rp, std::move(key)});
    } else {
      return false;
    }
  }
  // The new state is installed under the same lock that guards credential use.
  std::lock_guard lock(impl_->mutex);
  impl_->credentials = std::move(loaded);
  behaviour = loadedBehaviour;
  delayMs = loadedDelay;
  signCount = loadedCount;
  return true;
}

// Builds the whole text first, so a private key that cannot be encoded returns false before the
// file is touched.
bool SoftKey::Save(const std::string& path) const {
  std::ostringstream out;
  for (const auto& [b, text] : kBehaviourNames)
    if (b == behaviour) out << "behaviour " << text << '\n';
  out << "delay-ms " << delayMs << '\n';
  out << "counter " << signCount << '\n';
  {
    std::lock_guard lock(impl_->mutex);
    for (const auto& c : impl_->credentials) {
      unsigned char* der = nullptr;
      const int len = i2d_PrivateKey(c.key.get(), &der);
      if (len <= 0) return false;
      out << "credential " << c.rp << ' ' << Hex(c.id) << ' ' << Hex(Bytes(der, der + len)) << '\n';
      OPENSSL_free(der);
    }
  }
  std::ofstream file(path, std::ios::trunc);
  file << out.str();
  // Success is the stream's state after flushing the truncated file.
  return static_cast<bool>(file.flush());
}

}  // namespace varnok::test
