#include "search/ResultTable.h"

#include <algorithm>
#include <array>

#include "search/LiveFilters.h"
#include "search/Parsers.h"
#include "settings/Error.h"

namespace pelorin {
namespace {

// Each field's text member (null for HIT) and width, by the field's value:
// setting a field is one look-up in this table.
struct FieldSlot {
    std::string ResultRow::*text;
    std::size_t width;
};
constexpr std::array<FieldSlot, 14> kFieldSlots = {{
    {&ResultRow::VIDEO, 30},
    {&ResultRow::BASLIK, 120},
    {&ResultRow::SURE, 10},
    {&ResultRow::TANIM, 0},
    {&ResultRow::TAGS, 150},
    {nullptr, 0},  // HIT
    {&ResultRow::RESIM, 255},
    {&ResultRow::IMG, 0},
    {&ResultRow::SOURCE, 25},
    {&ResultRow::IZLE, 255},
    {&ResultRow::KANAL, 120},
    {&ResultRow::KANALID, 120},
    {&ResultRow::YAYIN, 40},
    {&ResultRow::RESIM2X, 255},
}};
static_assert(kFieldSlots.size() == static_cast<std::size_t>(ResultField::RESIM2X) + 1);

// A value outside the enumeration has no text and no width, as HIT.
constexpr const FieldSlot& SlotOf(ResultField field) {
    const auto i = static_cast<std::size_t>(field);
    return kFieldSlots[i < kFieldSlots.size() ? i : static_cast<std::size_t>(ResultField::HIT)];
}

// The text member of a field, or null for HIT; const follows the row.
template <class Row>
auto* TextOf(Row& row, ResultField field) {
    const auto member = SlotOf(field).text;
    return member ? &(row.*member) : nullptr;
}

const ResultRow& EmptyRow() {
    static const ResultRow empty;
    return empty;
}

// Sorted rows are kept in chunks of about this many (at most twice as many).
constexpr std::size_t kChunk = 512;

// A byte's weight in the title order: the letters of the Turkish alphabet
// (with q, w and x, and the circumflexed vowels as their plain ones), either
// case, after every other byte, which weighs its own value.
int TitleWeight(unsigned char c) {
    static constexpr std::string_view kAlphabet =
        "abc\xE7"
        "defg\xF0"
        "h\xFD"
        "ijklmno\xF6"
        "pqrs\xFE"
        "tu\xFC"
        "vwxyz";
    switch (c) {
        case 'I':
            c = 0xFD;  // dotless i
            break;
        case 0xDD:  // capital dotted I
            c = 'i';
            break;
        case 0xC2:
        case 0xE2:
            c = 'a';
            break;
        case 0xCE:
        case 0xEE:
            c = 'i';
            break;
        case 0xDB:
        case 0xFB:
            c = 'u';
            break;
        default:
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<unsigned char>(c - 'A' + 'a');
            } else if (c == 0xC7 || c == 0xD0 || c == 0xD6 || c == 0xDE || c == 0xDC) {
                c = static_cast<unsigned char>(c + 0x20);  // Ç Ğ Ö Ş Ü
            }
            break;
    }
    const std::size_t letter = kAlphabet.find(static_cast<char>(c));
    return letter == std::string_view::npos ? c : 256 + static_cast<int>(letter);
}

[[noreturn, gnu::cold]] void ThrowNotEditing() {
    throw PelorinError("Dataset not in edit or insert mode");
}

void RequireEditing(bool editing) {
    if (!editing) [[unlikely]]
        ThrowNotEditing();
}

}  // namespace

std::size_t FieldWidth(ResultField field) { return SlotOf(field).width; }

std::int64_t DurationSeconds(std::string_view text) {
    std::size_t at = text.find_first_of("0123456789");
    if (at == std::string_view::npos) return -1;
    std::int64_t seconds = 0;
    std::int64_t field = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c >= '0' && c <= '9') {
            field = field * 10 + (c - '0');
        } else if (c == ':') {
            seconds = (seconds + field) * 60;
            field = 0;
        } else {
            break;
        }
    }
    return seconds + field;
}

bool TitleLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int x = TitleWeight(static_cast<unsigned char>(a[i]));
        const int y = TitleWeight(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

void ResultTable::Close() {
    open_ = false;
    Emptied();
}

void ResultTable::Open() {
    open_ = true;
    Emptied();
}

void ResultTable::Emptied() {
    const bool hadRows = RowCount() > 0;  // stored rows, not the one being written
    editing_ = false;
    const bool hadCurrent = current_ != -1;
    writing_ = nullptr;
    rows_.clear();
    // The chunks keep their storage for the next rows.
    for (auto& chunk : order_) {
        chunk.clear();
        spareChunks_.push_back(std::move(chunk));
    }
    order_.clear();
    current_ = -1;
    if (hadRows) {
        for (auto* listener : std::vector(listeners_)) listener->RowsCleared();
    }
    if (hadCurrent) Notify(&ResultTableListener::CurrentChanged, -1);
}

// Both start a row that moves to its sorted place when posted, and the row
// being written is never shown among the stored ones, so where it starts
// makes no difference.
void ResultTable::Insert() { Append(); }

void ResultTable::Append() {
    if (!open_) throw PelorinError("Cannot perform this operation on a closed dataset");
    if (editing_) Post();              // as a data set does when a new row starts
    writing_ = &rows_.emplace_back();  // rows never move: the pointer stays valid
    writing_->key = nextKey_++;
    editing_ = true;
}

ResultRow& ResultTable::RowStore::emplace_back() {
    const std::size_t block = size_ / kBlock;
    if (block == blocks_.size()) blocks_.emplace_back().reserve(kBlock);
    std::vector<ResultRow>& rows = blocks_[block];
    const std::size_t at = size_ % kBlock;
    if (at == rows.size()) {
        rows.emplace_back();
    } else {
        // A spare: emptied, its texts keep their storage.
        ResultRow& row = rows[at];
        for (std::string* text :
             {&row.VIDEO, &row.BASLIK, &row.SURE, &row.TANIM, &row.TAGS, &row.RESIM, &row.IMG,
              &row.SOURCE, &row.IZLE, &row.KANAL, &row.KANALID, &row.YAYIN}) {
            text->clear();
        }
        row.HIT = 0;
    }
    ++size_;
    return rows[at];
}

void ResultTable::SetString(ResultField field, std::string_view value) {
    RequireEditing(editing_);
    const FieldSlot& slot = SlotOf(field);
    if (!slot.text) {
        writing_->HIT = StrToInt(value);
        return;
    }
    (writing_->*slot.text).assign(slot.width ? value.substr(0, slot.width) : value);
}

void ResultTable::SetString(ResultField field, std::string&& value) {
    RequireEditing(editing_);
    std::string* text = TextOf(*writing_, field);
    // A spare row's storage is used when it is large enough; otherwise the
    // text is taken over.
    if (!text || text->capacity() >= value.size()) {
        SetString(field, std::string_view(value));
        return;
    }
    const std::size_t width = FieldWidth(field);
    if (width && value.size() > width) value.resize(width);
    *text = std::move(value);
}

void ResultTable::SetInteger(ResultField field, std::int64_t value) {
    RequireEditing(editing_);
    if (field == ResultField::HIT) {
        writing_->HIT = value;
    } else {
        SetString(field, std::to_string(value));
    }
}

void ResultTable::Post() {
    RequireEditing(editing_);
    editing_ = false;
    const std::int64_t hit = writing_->HIT;
    writing_ = nullptr;
    const int index = Place(static_cast<int>(rows_.size()) - 1, hit);
    current_ = index;
    Notify(&ResultTableListener::RowStored, index);
    Notify(&ResultTableListener::CurrentChanged, index);
}

// Puts a stored row after every row that does not sort after it, so rows
// the order ranks equal keep the order in which they were stored; returns
// its index.
int ResultTable::Place(int row, std::int64_t hit) {
    const Placed placed{hit, row};
    const auto notAfter = [&](const Placed& other) { return !Before(placed, other); };
    // Most often the row goes last (all Google Video and Milliyet rows have
    // the same HIT): no search then.
    if (!order_.empty() && notAfter(order_.back().back()) && order_.back().size() < kChunk) {
        order_.back().push_back(placed);
        return RowCount() - 1;
    }
    auto chunk = std::partition_point(order_.begin(), order_.end(),
                                      [&](const auto& c) { return notAfter(c.back()); });
    if (chunk == order_.end()) {
        if (order_.empty() || order_.back().size() >= kChunk) order_.push_back(NewChunk());
        chunk = order_.end() - 1;
    }
    const auto at = std::partition_point(chunk->begin(), chunk->end(), notAfter);
    int index = static_cast<int>(at - chunk->begin());
    chunk->insert(at, placed);
    for (auto c = order_.begin(); c != chunk; ++c) index += static_cast<int>(c->size());
    if (chunk->size() > 2 * kChunk) {
        std::vector<Placed> back = NewChunk();
        back.assign(chunk->begin() + kChunk, chunk->end());
        chunk->resize(kChunk);
        order_.insert(chunk + 1, std::move(back));
    }
    return index;
}

bool ResultTable::Before(const Placed& a, const Placed& b) const {
    const auto ranked = [&](auto key) {
        const auto x = key(a);
        const auto y = key(b);
        if (x == y) return a.row < b.row;
        return order_by_.descending ? y < x : x < y;
    };
    const auto text = [this](const Placed& p) -> const ResultRow& {
        return rows_[static_cast<std::size_t>(p.row)];
    };
    switch (order_by_.field) {
        case ResultField::SURE:
            return ranked([&](const Placed& p) { return DurationSeconds(text(p).SURE); });
        case ResultField::YAYIN: {
            // Unknown times after every known one, in either direction.
            const auto x = PublishedSeconds(text(a).YAYIN);
            const auto y = PublishedSeconds(text(b).YAYIN);
            if (x.has_value() != y.has_value()) return x.has_value();
            if (!x || *x == *y) return a.row < b.row;
            return order_by_.descending ? *y < *x : *x < *y;
        }
        case ResultField::BASLIK: {
            const std::string& x = text(a).BASLIK;
            const std::string& y = text(b).BASLIK;
            if (x == y) return a.row < b.row;
            return order_by_.descending ? TitleLess(y, x) : TitleLess(x, y);
        }
        default:
            return ranked([](const Placed& p) { return p.hit; });
    }
}

void ResultTable::SetOrder(ResultOrder order) {
    if (order.field != ResultField::SURE && order.field != ResultField::BASLIK &&
        order.field != ResultField::YAYIN) {
        order.field = ResultField::HIT;
    }
    if (order == order_by_) return;
    NotifyAll(&ResultTableListener::RowsReordering);
    std::vector<Placed> all;
    for (const auto& chunk : order_) all.insert(all.end(), chunk.begin(), chunk.end());
    const int currentRow = current_ >= 0 ? all[static_cast<std::size_t>(current_)].row : -1;
    order_by_ = order;
    std::sort(all.begin(), all.end(),
              [this](const Placed& x, const Placed& y) { return Before(x, y); });
    order_.clear();
    for (auto from = all.begin(); from != all.end();) {
        const auto to = from + std::min<std::ptrdiff_t>(kChunk, all.end() - from);
        order_.emplace_back(from, to);
        from = to;
    }
    if (currentRow >= 0) {
        const auto at = std::find_if(all.begin(), all.end(),
                                     [&](const Placed& p) { return p.row == currentRow; });
        current_ = static_cast<int>(at - all.begin());
    }
    NotifyAll(&ResultTableListener::RowsReordered);
}

std::vector<ResultTable::Placed> ResultTable::NewChunk() {
    if (spareChunks_.empty()) return {};
    std::vector<Placed> chunk = std::move(spareChunks_.back());
    spareChunks_.pop_back();
    return chunk;
}

const ResultRow& ResultTable::Row(int index) const {
    for (const auto& chunk : order_) {
        if (index < static_cast<int>(chunk.size())) return rows_[chunk[index].row];
        index -= static_cast<int>(chunk.size());
    }
    return EmptyRow();
}

void ResultTable::Cancel() {
    if (!editing_) return;
    editing_ = false;
    writing_ = nullptr;
    rows_.pop_back();
}

// A plain walk through the sorted order: it runs once a picture, over a
// search's rows.
int ResultTable::IndexOf(std::uint64_t key) const {
    int index = 0;
    for (const auto& chunk : order_) {
        for (const Placed& placed : chunk) {
            if (rows_[static_cast<std::size_t>(placed.row)].key == key) return index;
            ++index;
        }
    }
    return -1;
}

bool ResultTable::SetPicture(std::uint64_t key, std::string bytes) {
    const int index = IndexOf(key);
    if (index < 0) return false;
    const_cast<ResultRow&>(Row(index)).IMG = std::move(bytes);  // a stored row of ours
    Notify(&ResultTableListener::RowChanged, index);
    return true;
}

bool ResultTable::HasCurrent() const { return editing_ || current_ >= 0; }

void ResultTable::SetCurrent(int index) {
    const int last = RowCount() - 1;
    index = std::clamp(index, last < 0 ? -1 : 0, last);
    if (index == current_) return;
    current_ = index;
    Notify(&ResultTableListener::CurrentChanged, index);
}

const ResultRow& ResultTable::CurrentRow() const {
    if (editing_) return *writing_;
    return current_ >= 0 ? Row(current_) : EmptyRow();
}

std::string ResultTable::AsString(ResultField field) const {
    if (field == ResultField::HIT) return HasCurrent() ? std::to_string(CurrentRow().HIT) : "";
    return *TextOf(CurrentRow(), field);
}

std::int64_t ResultTable::AsInteger(ResultField field) const {
    if (field == ResultField::HIT) return CurrentRow().HIT;
    return StrToInt(AsString(field));
}

void ResultTable::AddListener(ResultTableListener* listener) { listeners_.push_back(listener); }

void ResultTable::RemoveListener(ResultTableListener* listener) {
    std::erase(listeners_, listener);
}

void ResultTable::NotifyAll(void (ResultTableListener::*event)()) {
    for (auto* listener : std::vector(listeners_)) (listener->*event)();
}

void ResultTable::Notify(void (ResultTableListener::*event)(int), int index) {
    if (listeners_.empty()) return;  // the command-line tool's table
    // A copy, so that a listener may remove itself while being told. A table
    // has a listener or two, told twice for every row: their copy needs no
    // allocation.
    constexpr std::size_t kFew = 8;
    if (listeners_.size() > kFew) {
        for (auto* listener : std::vector(listeners_)) (listener->*event)(index);
        return;
    }
    std::array<ResultTableListener*, kFew> copy{};
    std::copy(listeners_.begin(), listeners_.end(), copy.begin());
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) (copy[i]->*event)(index);
}

}  // namespace pelorin
