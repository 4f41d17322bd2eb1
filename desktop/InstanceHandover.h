#pragma once
// One window for every start: the first program listens on a local socket
// in the user's runtime folder; a later start connects there, hands over
// what its command line asks to open (a file or an address, or nothing),
// and ends. Both ends check that the other runs as the same user.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

// The socket's path in `runtimeDir` ($XDG_RUNTIME_DIR); empty when that is
// not a folder of this user's alone (missing, someone else's, or open to the
// group or others): the start then keeps to itself.
std::filesystem::path InstanceSocketPath(const std::filesystem::path& runtimeDir);

// The command line's words to hand over: the arguments that are not options
// (nor the values of Qt's options that take one), a relative file name made
// absolute against `cwd`, since the running program has a folder of its own.
std::vector<std::string> HandoverWords(const std::vector<std::string>& args,
                                       const std::filesystem::path& cwd);

// The bytes on the socket: a header line with the count of the bytes that
// follow, then each word ended by a NUL. Decoding takes outside bytes as they
// arrive: a message is bad when it is anything else, longer than
// kMaxHandoverBytes or of more than kMaxHandoverWords words.
inline constexpr std::size_t kMaxHandoverBytes = 64 * 1024;
inline constexpr std::size_t kMaxHandoverWords = 64;
std::string EncodeHandover(const std::vector<std::string>& words);
struct DecodedHandover {
    enum Status { kIncomplete, kBad, kComplete } status = kIncomplete;
    std::vector<std::string> words;
};
DecodedHandover DecodeHandover(std::string_view bytes);
// What the running program answers once it has taken the words.
inline constexpr std::string_view kHandoverAnswer = "OK\n";

enum class Handover {
    kDelivered,   // the running program took it: this start ends
    kNoInstance,  // nothing listens there
    kRefused,     // something listens but is not this user's program, or did not answer
};

// Connects to `socket`, checks the listener's user, sends the words and waits
// up to `timeout` for the answer.
Handover HandOver(const std::filesystem::path& socket, const std::vector<std::string>& words,
                  std::chrono::milliseconds timeout);

// Whether a program listens at `socket` (a file left by one that ended
// answers no connection); nothing is sent.
bool InstanceListening(const std::filesystem::path& socket);

// Whether the peer of the connected local socket `fd` runs as this
// process's user (SO_PEERCRED).
bool PeerIsThisUser(int fd);

}  // namespace pelorin
