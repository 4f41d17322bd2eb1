#pragma once
// The settings file: an INI text in code page 1254 beside the executable.
// Every read sees the file as it is now, and every write replaces it
// atomically (WriteSafely), keeping all other lines and the file's
// permission bits, except that a file holding a secret is kept readable by
// its owner only. A file that is a symbolic link is written through: its
// target is replaced in the target's own folder. A file that may not be
// written (MayReplace) is refused, not replaced.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelorin {

// The entries whose values are secrets: the key of each live source whose
// service needs one. A settings file that holds any of them, not empty, is
// written with no permission for its group and others (0600 from 0644).
struct SecretEntry {
    std::string_view section, key;
};
inline constexpr SecretEntry kSecretEntries[] = {{"YOUTUBEAPI", "Key"}};

class IniFile {
  public:
    // Tells the time the file's own times are compared with (see Lookup's
    // reuse of a settled file's text); the system clock unless given.
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    explicit IniFile(std::filesystem::path path, Clock clock = {});

    // Stored value, or `def` when the key is missing or empty; the default is
    // then written back. Throws PelorinError("Unable to write to <path>") when
    // that write fails.
    std::string ReadOrStoreDefault(std::string_view section, std::string_view key,
                                   std::string_view def) const;

    // Throws PelorinError("Unable to write to <path>") on failure.
    void WriteIni(std::string_view section, std::string_view key, std::string_view value) const;

    // Several keys of one section in one replacement of the file: a reader
    // sees all of them changed or none. Throws as WriteIni does.
    using Entries = std::vector<std::pair<std::string, std::string>>;
    void WriteIni(std::string_view section, const Entries& entries) const;

    const std::filesystem::path& Path() const { return path_; }

    // The key's value as stored (empty when missing); nothing is written.
    std::string Lookup(std::string_view section, std::string_view key) const;

    // Takes the permission of group and others off a file that holds a
    // secret but was given it by hand (a write does so itself). False when
    // the mode could not be set (another user's file).
    bool KeepSecretsPrivate() const;

  private:
    struct Cache;

    std::filesystem::path path_;
    std::shared_ptr<Cache> cache_;  // shared by copies: they name the same file
};

// What ConvertFromUtf8 did with a settings file.
enum class Utf8Conversion {
    kNone,       // missing, unreadable, or not UTF-8 text: read as it is
    kConverted,  // it was UTF-8 and is code page 1254 now
    kFailed,     // it was UTF-8 but could not be replaced
};

// Whether `data` is a UTF-8 text that is not code page 1254: it starts with
// the UTF-8 byte order mark, or it is well-formed UTF-8 holding at least one
// sequence of more than one byte.
bool LooksLikeUtf8(std::string_view data);

// A settings file saved as UTF-8 (LooksLikeUtf8) is rewritten as code page
// 1254, '?' for a character it lacks, without the byte order mark; atomically,
// with its permission bits (narrowed when it holds a secret) and through a
// symbolic link as WriteIni writes. Any other file is left as it is.
Utf8Conversion ConvertFromUtf8(const std::filesystem::path& path);

// The executable's path with the extension of its file name replaced by
// ".Ini" (appended when the name has no "."): /opt/x/pelorin -> /opt/x/pelorin.Ini.
std::filesystem::path IniPathForExecutable(const std::filesystem::path& executable);

}  // namespace pelorin
