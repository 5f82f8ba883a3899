// What the documentation's picture tools share: dialogs that answer without a window, a wait on
// the event loop that ends on a state, and the error line.
#pragma once

#include "app/window/MainFormDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace verbalis::shot
{

// The tool's name, for its error lines.
inline const char *toolName = "screenshot";

inline int fail(const char *text)
{
    std::fprintf(stderr, "%s: %s\n", toolName, text);
    return 1;
}

// Open answers with destination; every question with No; errors go to stderr.
class ShotDialogs : public MainFormDialogs
{
public:
    QString destination;
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    void message(QWidget *, const QString &, const QString &) override {}
    void error(QWidget *, const QString &, const QString &text) override { fail(qPrintable(text)); }
    std::optional<QString> openFile(QWidget *, const QString &, const QString &) override
    {
        return destination;
    }
    std::optional<QString> saveFile(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<QFont> font(QWidget *, const QFont &) override { return std::nullopt; }
};

// Copies the sample document (English.kvl, English.comment, German.kvl) from samplesFolder into
// folder and points the settings and data folders into it, so that nothing of the user's is read
// or written. False when a sample file is missing.
inline bool prepareSamples(const char *samplesFolder, const QTemporaryDir &folder)
{
    const QDir samples(QString::fromLocal8Bit(samplesFolder));
    for (const char *file : {"English.kvl", "English.comment", "German.kvl"}) {
        if (!QFile::copy(samples.filePath(file), folder.filePath(file)))
            return false;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath("data")));
    return true;
}

// Runs the event loop until done() holds; false when ten seconds pass first.
inline bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.hasExpired(10000))
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace verbalis::shot
