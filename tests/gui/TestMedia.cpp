/*
 * Makes each recipe's file once by hashing its arguments into the cached name, returning that file
 * when it exists, and otherwise running ffmpeg into a temporary name that is renamed at the end.
 * Existence is the sole cache test, so the final name must appear only after ffmpeg has succeeded.
 */
#include "tests/gui/TestMedia.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QProcess>
#include <stdexcept>

namespace pelorin::test {

std::filesystem::path MediaFile(const MediaRecipe& recipe) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(recipe.arguments), QCryptographicHash::Sha1)
            .toHex()
            .left(10);
    const std::filesystem::path folder =
        std::filesystem::path(PELORIN_BIN_DIR) / ".." / "test-media";
    const std::filesystem::path file = folder / (hash.toStdString() + "-" + recipe.name);
    if (std::filesystem::exists(file)) return file;
    std::filesystem::create_directories(folder);
    // Made under a name of this process's own and renamed when whole, so
    // that tests running side by side never take a half-written file.
    const std::filesystem::path part =
        folder / (std::to_string(::getpid()) + "-part-" + file.filename().string());
    QStringList arguments = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    // Split at spaces with no quoting, so no single ffmpeg argument in a recipe can contain one.
    arguments += QString::fromLatin1(recipe.arguments).split(u' ', Qt::SkipEmptyParts);
    arguments << QString::fromStdString(part.string());
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    // False after two minutes, and also when ffmpeg never started, which errorString() then
    // explains.
    const bool done = ffmpeg.waitForFinished(120000);
    if (!done || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        std::filesystem::remove(part);
        throw std::runtime_error(
            "ffmpeg could not make " + std::string(recipe.name) +
            " (scripts/deps.sh installs it): " + ffmpeg.errorString().toStdString() + " " +
            ffmpeg.readAllStandardError().toStdString());
    }
    std::filesystem::rename(part, file);
    return file;
}

}  // namespace pelorin::test
