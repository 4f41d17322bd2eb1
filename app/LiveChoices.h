#pragma once
// The search page's choices for a live search: "Sıralama" (relevance,
// views, date), "Tarih" (any time, the last hour, day, week, month or year)
// and "Süre" (any length, short, medium, long), each a labelled list. They
// show while a live source is chosen; the window remembers them by their
// names (LiveSortName and the others).
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "search/LiveFilters.h"

class QComboBox;
class QLabel;

namespace pelorin {

class LiveChoices : public QWidget {
    Q_OBJECT
  public:
    explicit LiveChoices(QWidget* parent = nullptr);

    // The choices as a search takes them (its time aside).
    LiveFilters Filters() const;
    // Names as remembered; an unknown or empty name leaves its list as it is.
    void Choose(std::string_view sort, std::string_view date, std::string_view duration);

    // The labels and the lists' items in the interface's language: `text`
    // gives a key's text (UTF-8); the lists' keys hold their items
    // separated by commas.
    void SetTexts(const std::function<QString(std::string_view key)>& text);

    QComboBox* Sort() const { return sort_; }
    QComboBox* Date() const { return date_; }
    QComboBox* Duration() const { return duration_; }

  private:
    QLabel* sortLabel_;
    QLabel* dateLabel_;
    QLabel* durationLabel_;
    QComboBox* sort_;
    QComboBox* date_;
    QComboBox* duration_;
};

}  // namespace pelorin
