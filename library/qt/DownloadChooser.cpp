/*
 * Asks the user for the height, sound only and subtitles of a download in a three-field form, in
 * the language of `langCode`. The remembered choice is turned into list positions to fill the
 * form, and the positions that come back are turned into a DownloadChoice. Both directions must
 * agree on the same order of entries. Nothing is stored here: the caller keeps the choice.
 */
#include "library/qt/DownloadChooser.h"

#include <algorithm>

#include "settings/qt/Dialogs.h"

namespace pelorin {
namespace {

// Every language code but "ENG" gets the Turkish texts. The values are listed in the order of the
// fields, so a new field needs its text at the same place in both lists.
struct ChooserTexts {
    QString caption, quality, best, soundOnly, subtitles, none, language, all, noFfmpeg;
    static ChooserTexts For(const std::string& langCode) {
        if (langCode == "ENG") {
            return {"Download",
                    "Quality",
                    "Best",
                    "Sound only",
                    "Subtitles",
                    "None",
                    "The interface's language",
                    "All offered",
                    "Needs the program ffmpeg, which was not found (apt install ffmpeg)."};
        }
        return {"İndir",
                "Kalite",
                "En iyisi",
                "Yalnızca ses",
                "Altyazılar",
                "Yok",
                "Arayüzün dili",
                "Sunulanların hepsi",
                "ffmpeg programı gerekir, ama bulunamadı (apt install ffmpeg)."};
    }
};

}  // namespace

std::optional<DownloadChoice> AskDownloadChoice(Dialogs& dialogs, QWidget* parent,
                                                const DownloadChoice& remembered, bool ffmpeg,
                                                const std::string& langCode) {
    const ChooserTexts texts = ChooserTexts::For(langCode);
    // "Best" takes position 0 and the heights follow, so position n stands for kDownloadHeights[n
    // - 1].
    QStringList heights{texts.best};
    for (const int height : kDownloadHeights) heights << QString::number(height) + "p";
    // A remembered height that is not in the list, 0 among them, selects "Best"; the first height
    // in the list gives position 1.
    const auto at = std::find(kDownloadHeights.begin(), kDownloadHeights.end(), remembered.height);
    const int quality =
        at == kDownloadHeights.end() ? 0 : static_cast<int>(at - kDownloadHeights.begin()) + 1;
    const std::optional<std::vector<int>> answer =
        dialogs.Form(parent, texts.caption,
                     {
                         {texts.quality, heights, quality, true, {}},
                         {texts.soundOnly,
                          {},
                          remembered.soundOnly && ffmpeg ? 1 : 0,
                          ffmpeg,
                          ffmpeg ? QString() : texts.noFfmpeg},
                         {texts.subtitles,
                          {texts.none, texts.language, texts.all},
                          static_cast<int>(remembered.subtitles),
                          true,
                          {}},
                     });
    if (!answer || answer->size() != 3) return std::nullopt;
    const int q = (*answer)[0];
    DownloadChoice choice;
    // Position 0, or one outside the list, gives height 0, which means the best; position 2 gives
    // kDownloadHeights[1].
    choice.height = q >= 1 && q <= static_cast<int>(kDownloadHeights.size())
                        ? kDownloadHeights[static_cast<std::size_t>(q - 1)]
                        : 0;
    choice.soundOnly = ffmpeg && (*answer)[1] != 0;
    choice.subtitles = static_cast<SubtitleChoice>(std::clamp((*answer)[2], 0, 2));
    return choice;
}

}  // namespace pelorin
