// The dialogs of the window benchmarks: Open answers with the destination file, every question
// is answered No, Save As and Font are cancelled; an error ends the benchmark, and so does a
// message unless messages are expected (Find's "Nothing found!").
#pragma once

#include "app/window/MainFormDialogs.h"

namespace verbalis::bench
{

class BenchDialogs : public MainFormDialogs
{
public:
    QString destination;
    bool messagesExpected = false;

    bool question(QWidget *, const QString &, const QString &) override { return false; }
    void message(QWidget *, const QString &, const QString &text) override
    {
        if (!messagesExpected)
            qFatal("unexpected message: %s", qPrintable(text));
    }
    void error(QWidget *, const QString &, const QString &text) override
    {
        qFatal("unexpected error: %s", qPrintable(text));
    }
    std::optional<QString> openFile(QWidget *, const QString &, const QString &) override
    {
        return destination;
    }
    std::optional<QString> saveFile(QWidget *, const QString &) override { return std::nullopt; }
    std::optional<QFont> font(QWidget *, const QFont &) override { return std::nullopt; }
};

} // namespace verbalis::bench
