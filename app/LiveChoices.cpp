/*
 * Lays three labelled drop-down lists in a row and converts between their chosen rows and a
 * LiveFilters value. A row's position is its value: Filters casts an index to the enum and Choose
 * casts the enum back to an index, so the items must stay in the enums' order. The constructor
 * makes the lists at their full length, and SetTexts only rewords the items in place, so a new
 * language leaves the choice alone.
 */
#include "app/LiveChoices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace pelorin {
namespace {

// The list's items as `items` (comma-separated) words them, as many as the
// list has; the choice stays.
void SetItems(QComboBox* list, const QString& items) {
    // A comma inside one item's wording would split it and shift the items after it by one.
    const QStringList words = items.split(QLatin1Char(','));
    // Both bounds matter: with three items and two words the third item keeps its old text, and a
    // fourth word would be dropped.
    for (int i = 0; i < list->count() && i < words.size(); ++i) {
        list->setItemText(i, words[i].trimmed());
    }
}

QComboBox* List(QWidget* parent, const QString& name, int items) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    // The numbers only hold the places until SetTexts words them. Adding the first item to an
    // empty list also selects it, so index 0 is the starting choice.
    for (int i = 0; i < items; ++i) list->addItem(QString::number(i));
    // Narrow enough for the smallest window; the open list shows the whole
    // texts.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setMinimumContentsLength(10);
    return list;
}

}  // namespace

LiveChoices::LiveChoices(QWidget* parent)
    : QWidget(parent),
      sortLabel_(new QLabel(QStringLiteral("Sıralama"), this)),
      dateLabel_(new QLabel(QStringLiteral("Tarih"), this)),
      durationLabel_(new QLabel(QStringLiteral("Süre"), this)),
      sort_(List(this, QStringLiteral("LiveSort"), 3)),
      date_(List(this, QStringLiteral("LiveDate"), 6)),
      duration_(List(this, QStringLiteral("LiveDuration"), 4)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (auto [label, list] :
         {std::pair{sortLabel_, sort_}, {dateLabel_, date_}, {durationLabel_, duration_}}) {
        // With a buddy set, a shortcut letter in the label's text moves the focus to its list.
        label->setBuddy(list);
        layout->addWidget(label);
        layout->addWidget(list);
        layout->addSpacing(8);
    }
    layout->addStretch(1);
    // Built-in wording until the caller gives its own. The label keys get an empty answer here,
    // which leaves the labels as constructed.
    SetTexts([](std::string_view key) -> QString {
        if (key == "livesorts") return QStringLiteral("İlgi,İzlenme,Tarih");
        if (key == "livedates") {
            return QStringLiteral("Her zaman,Son bir saat,Bugün,Bu hafta,Bu ay,Bu yıl");
        }
        if (key == "livedurations") {
            return QStringLiteral(
                "Her süre,Kısa (4 dakikadan az),Orta (4-20 dakika),Uzun (20 dakikadan çok)");
        }
        return {};
    });
}

LiveFilters LiveChoices::Filters() const {
    LiveFilters filters;
    // currentIndex() is -1 when nothing is selected; that counts as the first item, value 0.
    filters.sort = static_cast<LiveSort>(std::max(0, sort_->currentIndex()));
    filters.date = static_cast<LiveDate>(std::max(0, date_->currentIndex()));
    filters.duration = static_cast<LiveDuration>(std::max(0, duration_->currentIndex()));
    return filters;
}

void LiveChoices::Choose(std::string_view sort, std::string_view date, std::string_view duration) {
    // Each name is parsed by itself, so one that fails does not stop the other two. A changed
    // index emits the list's change signal, just as a user's pick does.
    if (const auto chosen = ParseLiveSort(sort)) sort_->setCurrentIndex(int(*chosen));
    if (const auto chosen = ParseLiveDate(date)) date_->setCurrentIndex(int(*chosen));
    if (const auto chosen = ParseLiveDuration(duration)) duration_->setCurrentIndex(int(*chosen));
}

void LiveChoices::SetTexts(const std::function<QString(std::string_view key)>& text) {
    if (const QString t = text("livesort"); !t.isEmpty()) sortLabel_->setText(t);
    if (const QString t = text("livedate"); !t.isEmpty()) dateLabel_->setText(t);
    if (const QString t = text("liveduration"); !t.isEmpty()) durationLabel_->setText(t);
    SetItems(sort_, text("livesorts"));
    SetItems(date_, text("livedates"));
    SetItems(duration_, text("livedurations"));
}

}  // namespace pelorin
