#include "settings/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "settings/Codec.h"
#include "settings/Error.h"
#include "settings/SafeFile.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

// One line of the file: its text and the line break that ended it (empty for
// a last line without one). Lines are written back exactly as read.
struct Line {
    std::string_view text;
    std::string_view end;
};

// Position of the first CR or LF at or after `from`, or npos. A plain loop:
// find_first_of looks each byte up in its set with a call of its own.
size_t NextBreak(std::string_view data, size_t from) {
    for (size_t i = from; i < data.size(); ++i) {
        if (data[i] == '\r' || data[i] == '\n') return i;
    }
    return std::string_view::npos;
}

// Calls `visit` with each line in turn until it returns false.
template <class Visit>
void ForEachLine(std::string_view data, Visit&& visit) {
    size_t start = 0;
    while (start < data.size()) {
        const size_t brk = NextBreak(data, start);
        if (brk == std::string_view::npos) {
            visit(Line{data.substr(start), {}});
            break;
        }
        const size_t width = data.compare(brk, 2, "\r\n") == 0 ? 2 : 1;
        if (!visit(Line{data.substr(start, brk - start), data.substr(brk, width)})) break;
        start = brk + width;
    }
}

std::vector<Line> SplitLines(std::string_view data) {
    std::vector<Line> lines;
    ForEachLine(data, [&](const Line& line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

std::string_view TrimBlanks(std::string_view s) { return TrimAnyOf(s, " \t"); }

// "[name]" gives name; anything else gives nothing.
std::optional<std::string_view> SectionName(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimBlanks(text.substr(1, close - 1));
}

// Position of the "=" of a "key=value" line for `key`, or npos.
size_t KeyEquals(std::string_view text, std::string_view key) {
    if (TrimBlanks(text).starts_with(';')) return std::string_view::npos;
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos || !EqualsNoCase(TrimBlanks(text.substr(0, eq)), key)) {
        return std::string_view::npos;
    }
    return eq;
}

// Blanks around a value are dropped on reading, and one pair of double
// quotes around it is removed, so a value that needs its outer blanks (or
// quotes) of its own is written in quotes.
std::string DecodeValue(std::string_view raw) {
    raw = TrimBlanks(raw);
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        raw = raw.substr(1, raw.size() - 2);
    return std::string(raw);
}

std::string EncodeValue(std::string_view value) {
    // A line break cannot be stored in a line; the value ends there.
    value = value.substr(0, NextBreak(value, 0));
    const bool quote =
        !value.empty() && (TrimBlanks(value) != value ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return quote ? "\"" + std::string(value) + "\"" : std::string(value);
}

// Where a key stands in the file, or where it has to go.
struct Place {
    int section = -1;        // header line of the section
    int lastInSection = -1;  // last non-blank line of the section
    int key = -1;            // the key's line
    size_t equals = 0;       // its "="
    std::string_view value;  // what follows it
};

// Goes through the text line by line without keeping the lines: a read
// needs only the value.
Place Locate(std::string_view data, std::string_view section, std::string_view key) {
    Place place;
    int i = -1;
    ForEachLine(data, [&](const Line& line) {
        ++i;
        if (const auto name = SectionName(line.text)) {
            if (place.section >= 0) return false;  // the first matching section ends here
            if (EqualsNoCase(*name, section)) place.section = place.lastInSection = i;
            return true;
        }
        if (place.section < 0) return true;
        if (!TrimBlanks(line.text).empty()) place.lastInSection = i;
        const size_t eq = KeyEquals(line.text, key);
        if (eq == std::string_view::npos) return true;
        place.key = i;
        place.equals = eq;
        place.value = line.text.substr(eq + 1);
        return false;
    });
    return place;
}

std::string_view LineBreakOf(std::string_view data) {
    const size_t brk = NextBreak(data, 0);
    if (brk == std::string_view::npos) return "\n";
    return data.compare(brk, 2, "\r\n") == 0 ? "\r\n" : data.substr(brk, 1);
}

// The file's text with the key set to the value, every other line as it was.
std::string Updated(std::string_view data, std::string_view section, std::string_view key,
                    std::string_view value) {
    const std::vector<Line> lines = SplitLines(data);
    const Place place = Locate(data, section, key);
    const std::string_view brk = LineBreakOf(data);
    std::string out;
    out.reserve(data.size() + section.size() + key.size() + value.size() + 8);
    if (place.key >= 0) {
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            if (i == place.key) {
                out += lines[i].text.substr(0, place.equals + 1);
                out += EncodeValue(value);
            } else {
                out += lines[i].text;
            }
            out += lines[i].end;
        }
        return out;
    }
    const std::string entry = std::string(key) + "=" + EncodeValue(value);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        out += lines[i].text;
        out += i == place.lastInSection && lines[i].end.empty() ? brk : lines[i].end;
        if (i == place.lastInSection) (out += entry) += brk;
    }
    if (place.section < 0) {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += brk;
        out += "[" + std::string(section) + "]";
        out += brk;
        (out += entry) += brk;
    }
    return out;
}

// What tells one state of the file from another without reading it.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    explicit Identity(const struct stat& st)
        : device(st.st_dev),
          inode(st.st_ino),
          size(st.st_size),
          modified(st.st_mtim),
          changed(st.st_ctim) {}
    Identity() = default;

    bool operator==(const Identity& o) const {
        const auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == o.device && inode == o.inode && size == o.size &&
               same(modified, o.modified) && same(changed, o.changed);
    }
};

// A file whose times lie this close to the moment it was read may still
// change without its times showing it (they have a granularity: a clock tick
// on local disks, up to 2 s on others), so its text is not reused.
constexpr time_t kSettledSeconds = 3;

bool Settled(const Identity& id, std::chrono::system_clock::time_point now) {
    const time_t last = std::max(id.modified.tv_sec, id.changed.tv_sec);
    return last + kSettledSeconds < std::chrono::system_clock::to_time_t(now);
}

// An open file, closed when dropped.
class OpenFile {
  public:
    OpenFile() = default;
    explicit OpenFile(int fd) : fd_(fd) {}
    OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFile& operator=(OpenFile&& other) noexcept {
        if (this != &other) {
            Close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~OpenFile() { Close(); }
    int fd() const { return fd_; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_ = -1;
};

// Whole file into `data`, and the file's identity from before the read into
// `id` when given; the file stays open in `keep` when given. Missing: true
// with empty data. Unreadable: false.
bool ReadWhole(const std::filesystem::path& path, std::string& data,
               std::optional<Identity>* id = nullptr, OpenFile* keep = nullptr) {
    data.clear();
    if (id) id->reset();
    OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd() < 0) return errno == ENOENT;
    if (struct stat st{}; id && ::fstat(file.fd(), &st) == 0) id->emplace(st);
    const bool whole = ReadAllFrom(file.fd(), data);
    if (!whole) data.clear();
    if (keep) *keep = std::move(file);
    return whole;
}

// The file a write has to replace: a settings file that is a symbolic link
// is written through, so the link stays and its target gets the new text
// (in the target's own folder). Links are followed as the system would,
// up to its limit of hops; a dangling link gives the path it points to.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& path) {
    constexpr int kMaxHops = 40;  // the system's own limit (ELOOP)
    std::filesystem::path target = path;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, ec))) {
            return target;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
        if (ec) return std::nullopt;
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return std::nullopt;
}

// Whether the text gives one of the secret entries a value.
bool HoldsSecret(std::string_view data) {
    for (const SecretEntry& secret : kSecretEntries) {
        const Place place = Locate(data, secret.section, secret.key);
        if (place.key >= 0 && !TrimControls(DecodeValue(place.value)).empty()) return true;
    }
    return false;
}

// `mode` for a file that holds a secret: the group's and others' bits cleared.
mode_t PrivateMode(mode_t mode) { return mode & S_IRWXU; }

// Puts `data` in place of `target`, with the permission bits `target` has
// (0644 for a new file), narrowed when the text holds a secret.
bool Replace(const std::filesystem::path& target, std::string_view data) {
    struct stat old {};
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (HoldsSecret(data)) mode = PrivateMode(mode);
    return !WriteSafely(target, data, {mode, Placing::kReplace, Keeping::kKept});
}

std::string FullPath(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return codec::Cp1254FromUtf8((ec ? path : full).string());
}

}  // namespace

// The text of the last read, reused while the file keeps the identity it had
// then and that read was of a settled file, together with the values already
// looked up in it. A search reads a status text from the file for every
// page; this turns the open, read, close and line scan into one fstat of the
// file, kept open. Every change that reaches the file shows at the next
// read: writing to it changes its size or times; replacing it (as our own
// writes and most editors do), moving it away or deleting it changes its
// link count and its change time. Only a folder above it that is swapped for
// another goes unseen until the file itself changes.
struct IniFile::Cache {
    struct Found {
        std::string section, key, value;
    };
    // A program reads a few dozen keys; this only bounds a caller that
    // makes up names.
    static constexpr size_t kMaxFound = 256;

    std::mutex mutex;
    Clock clock;
    std::optional<Identity> identity;  // set only for a settled file's text
    OpenFile file;                     // the file that text came from
    std::string data;
    std::vector<Found> found;
};

IniFile::IniFile(std::filesystem::path path, Clock clock)
    : path_(std::move(path)), cache_(std::make_shared<Cache>()) {
    cache_->clock = clock ? std::move(clock) : [] { return std::chrono::system_clock::now(); };
}

std::string IniFile::Lookup(std::string_view section, std::string_view key) const {
    const auto valueIn = [&](std::string_view data) {
        const Place place = Locate(data, section, key);
        return place.key >= 0 ? DecodeValue(place.value) : std::string();
    };
    Cache& cache = *cache_;
    std::lock_guard lock(cache.mutex);
    if (struct stat st{}; cache.identity && ::fstat(cache.file.fd(), &st) == 0 && st.st_nlink > 0 &&
                          *cache.identity == Identity(st)) {
        for (const Cache::Found& f : cache.found) {
            if (EqualsNoCase(f.section, section) && EqualsNoCase(f.key, key)) return f.value;
        }
        std::string value = valueIn(cache.data);
        if (cache.found.size() >= Cache::kMaxFound) cache.found.clear();
        cache.found.push_back({std::string(section), std::string(key), value});
        return value;
    }
    cache.identity.reset();
    cache.file.Close();
    cache.found.clear();
    std::optional<Identity> id;
    OpenFile file;
    // An unreadable file reads as empty.
    const bool whole = ReadWhole(path_, cache.data, &id, &file);
    std::string value = valueIn(cache.data);
    if (whole && id && Settled(*id, cache.clock())) {
        cache.identity = id;
        cache.file = std::move(file);
    }
    return value;
}

std::string IniFile::ReadOrStoreDefault(std::string_view section, std::string_view key,
                                        std::string_view def) const {
    std::string value = Lookup(section, key);
    if (!value.empty()) return value;
    WriteIni(section, key, def);
    return std::string(def);
}

void IniFile::WriteIni(std::string_view section, std::string_view key,
                       std::string_view value) const {
    WriteIni(section, {{std::string(key), std::string(value)}});
}

void IniFile::WriteIni(std::string_view section, const Entries& entries) const {
    std::string data;
    // Rewriting a file that exists but cannot be read would lose its lines.
    const bool readable = ReadWhole(path_, data);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    if (readable) {
        std::string updated = data;
        for (const auto& [key, value] : entries) updated = Updated(updated, section, key, value);
        if (exists && updated == data) return;
        const std::optional<std::filesystem::path> target = WriteTarget(path_);
        if (target && MayReplace(*target) && Replace(*target, updated)) return;
    }
    throw PelorinError("Unable to write to " + FullPath(path_));
}

bool IniFile::KeepSecretsPrivate() const {
    std::string data;
    if (!ReadWhole(path_, data) || !HoldsSecret(data)) return true;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return false;
    const mode_t mode = st.st_mode & 07777;
    return PrivateMode(mode) == mode || ::chmod(path_.c_str(), PrivateMode(mode)) == 0;
}

bool LooksLikeUtf8(std::string_view data) {
    if (data.starts_with("\xEF\xBB\xBF")) return true;
    bool multiByte = false;
    for (std::size_t at = 0; at < data.size();) {
        if (static_cast<unsigned char>(data[at]) < 0x80) {
            ++at;
            continue;
        }
        const codec::Utf8Char c = codec::ReadUtf8(data, at);
        if (!c.valid) return false;
        multiByte = true;
        at += c.length;
    }
    return multiByte;
}

Utf8Conversion ConvertFromUtf8(const std::filesystem::path& path) {
    std::string data;
    if (!ReadWhole(path, data) || !LooksLikeUtf8(data)) return Utf8Conversion::kNone;
    std::string_view text = data;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::optional<std::filesystem::path> target = WriteTarget(path);
    if (target && MayReplace(*target) && Replace(*target, codec::Cp1254FromUtf8(text))) {
        return Utf8Conversion::kConverted;
    }
    return Utf8Conversion::kFailed;
}

std::filesystem::path IniPathForExecutable(const std::filesystem::path& executable) {
    const std::string name = executable.filename().string();
    const size_t dot = name.rfind('.');
    return executable.parent_path() / (name.substr(0, dot) + ".Ini");
}

}  // namespace pelorin
