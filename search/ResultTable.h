#pragma once
// The in-memory result table `tv`: rows kept sorted by HIT, largest first,
// unless another order was chosen (SetOrder); rows that the order ranks
// equal keep the order in which they were stored. A new row is open for
// writing until Post (stores it at its sorted place) or Cancel.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

enum class ResultField {
    VIDEO,
    BASLIK,
    SURE,
    TANIM,
    TAGS,
    HIT,
    RESIM,
    IMG,
    SOURCE,
    // A live row's watch address, its channel's name and id, and when it
    // was published (as the service wrote it); empty for other rows.
    IZLE,
    KANAL,
    KANALID,
    YAYIN,
    // A larger picture's address, which the window fetches in RESIM's place
    // for screens of two device pixels a pixel; empty when the source names none.
    RESIM2X,
};

struct ResultRow {
    std::string VIDEO;     // 30
    std::string BASLIK;    // 120
    std::string SURE;      // 10
    std::string TANIM;     // memo
    std::string TAGS;      // 150
    std::int64_t HIT = 0;  // view counts pass 2^31
    std::string RESIM;     // 255
    std::string IMG;       // JPEG bytes, empty unless captured
    std::string SOURCE;    // 25
    std::string IZLE;      // 255, the watch address
    std::string KANAL;     // 120, the channel's name
    std::string KANALID;   // 120, the channel's id
    std::string YAYIN;     // 40, published, as the service wrote it
    // 255: a larger picture's address, which the window fetches in RESIM's
    // place for screens of two device pixels a pixel; empty when the source
    // names none.
    std::string RESIM2X;
    // The row's identity for the table's whole life, whatever place its HIT
    // gives it and however rows move: given when the row is started, never
    // given again (not after Open either).
    std::uint64_t key = 0;
};

// Width of a text field in characters (bytes of code page 1254); 0 = no limit.
std::size_t FieldWidth(ResultField field);

// The order of the stored rows: by HIT, SURE (its run time), BASLIK (in
// the Turkish alphabet, letter case aside) or YAYIN (the published time;
// rows without one after the others, whichever the direction).
struct ResultOrder {
    ResultField field = ResultField::HIT;
    bool descending = true;
    bool operator==(const ResultOrder&) const = default;
};

// A duration text's seconds ("3:25" is 205, "1:02:03" 3723); -1 when it
// holds no number.
std::int64_t DurationSeconds(std::string_view text);
// Whether title `a` sorts before `b`: the Turkish alphabet (ç after c, ı
// before i), letter case aside; titles equal so far by their bytes.
bool TitleLess(std::string_view a, std::string_view b);

class ResultTableListener {
  public:
    virtual ~ResultTableListener() = default;
    virtual void RowsCleared() {}
    virtual void RowStored(int /*index*/) {}  // a posted row now stands at index
    virtual void CurrentChanged(int /*index*/) {}
    virtual void RowChanged(int /*index*/) {}  // a stored row's picture arrived
    // Before and after SetOrder moves the stored rows; the current row
    // stays the same row, at its new index.
    virtual void RowsReordering() {}
    virtual void RowsReordered() {}
};

class ResultTable {
  public:
    void Close();
    void Open();  // empty and open
    bool Active() const { return open_; }

    // Start a new row (Insert: before the current row, Append: after the
    // last; either way it moves to its sorted place when posted). Throws
    // PelorinError on a closed table.
    void Insert();
    void Append();
    bool Editing() const { return editing_; }

    // On the row being written; a text longer than its field is cut. Setting
    // a field or posting while no row is being written throws PelorinError.
    void SetString(ResultField field, std::string_view value);
    void SetString(ResultField field, std::string&& value);  // takes the text over
    void SetString(ResultField field, const char* value) {
        SetString(field, std::string_view(value));
    }
    void SetInteger(ResultField field, std::int64_t value);
    void Post();
    void Cancel();  // drops the row being written; nothing when none

    int RowCount() const { return static_cast<int>(rows_.size()) - (editing_ ? 1 : 0); }
    const ResultRow& Row(int index) const;

    // The current row: the row being written while editing, else the stored
    // row at the current index. No current row reads as empty fields.
    bool HasCurrent() const;
    int CurrentIndex() const { return current_; }  // -1 when none
    void SetCurrent(int index);
    const ResultRow& CurrentRow() const;
    std::string AsString(ResultField field) const;
    std::int64_t AsInteger(ResultField field) const;

    // Sorts the stored rows, and the rows stored later, by `order`. The
    // current row stays current (its index follows it). Emptying the table
    // keeps the order.
    void SetOrder(ResultOrder order);
    ResultOrder Order() const { return order_by_; }

    // The stored row with `key` and its index, -1 when the table holds none
    // (cancelled, or emptied since).
    int IndexOf(std::uint64_t key) const;
    // Gives the stored row with `key` its picture (JPEG bytes); false when
    // the table holds no such row.
    bool SetPicture(std::uint64_t key, std::string bytes);

    void AddListener(ResultTableListener* listener);
    void RemoveListener(ResultTableListener* listener);

  private:
    void Notify(void (ResultTableListener::*event)(int), int index);
    void NotifyAll(void (ResultTableListener::*event)());
    void Emptied();
    int Place(int row, std::int64_t hit);

    // Rows in blocks of a fixed number, each allocated once: the store grows
    // without moving the rows it has and with one allocation per block.
    // Emptying it keeps the rows as spares with their texts' storage, so
    // the next search writes its rows without allocating.
    class RowStore {
      public:
        std::size_t size() const { return size_; }
        void clear() { size_ = 0; }
        ResultRow& emplace_back();
        void pop_back() { --size_; }
        ResultRow& back() { return (*this)[size_ - 1]; }
        const ResultRow& back() const { return (*this)[size_ - 1]; }
        ResultRow& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
        const ResultRow& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

      private:
        static constexpr std::size_t kBlock = 64;
        std::vector<std::vector<ResultRow>> blocks_;
        std::size_t size_ = 0;  // rows in use; the rest are spares
    };

    // Rows in the order they were stored, the row being written last, and
    // the stored rows' sorted order as indexes into rows_, in chunks of
    // bounded size: placing a row moves no row and at most one chunk of
    // integers, so a long search stays linear.
    struct Placed {
        std::int64_t hit;
        int row;
    };
    // Whether `a` stands before `b` in order_by_; rows it ranks equal by
    // the order in which they were stored.
    bool Before(const Placed& a, const Placed& b) const;
    std::vector<Placed> NewChunk();  // empty, with a spare's storage when there is one

    RowStore rows_;
    std::vector<std::vector<Placed>> order_;
    std::vector<std::vector<Placed>> spareChunks_;  // emptied chunks, for reuse
    ResultRow* writing_ = nullptr;                  // the row being written, while editing
    ResultOrder order_by_;
    bool open_ = false;
    bool editing_ = false;
    int current_ = -1;
    std::uint64_t nextKey_ = 1;
    std::vector<ResultTableListener*> listeners_;
};

}  // namespace pelorin
