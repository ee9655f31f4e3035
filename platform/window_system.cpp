// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_system.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vetrel::platform {

namespace {

// Swaps Qt's message handler for one that queues messages in `held` and turns a fatal one into an
// explanation on stderr. The constructor saves the handler it displaces; Done, called directly or
// by the destructor, puts it back and replays the queue in order. Both variables are shared by the
// whole process, so two overlapping WindowSystemStart objects would mix their state.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

// A variable that is set but empty counts as unset.
std::string EnvironmentValue(const char* name) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? std::string() : value.toStdString();
}

// What the session offers a window program, in a few words.
std::string SessionDescription() {
    const std::string display = EnvironmentValue("DISPLAY");
    const std::string wayland = EnvironmentValue("WAYLAND_DISPLAY");
    if (display.empty() && wayland.empty()) {
        return "DISPLAY and WAYLAND_DISPLAY are not set, as on a text console or over ssh "
               "without -X";
    }
    if (!display.empty() && !wayland.empty()) {
        return "neither DISPLAY=" + display + " nor WAYLAND_DISPLAY=" + wayland +
               " could be opened";
    }
    return (display.empty() ? "WAYLAND_DISPLAY=" + wayland : "DISPLAY=" + display) +
           " could not be opened";
}

[[noreturn]] void ExplainAndEnd() {
    std::string detail;
    // The first held message whose category starts with "qt.qpa" supplies the detail; the fatal
    // text itself is never in `held`.
    for (const HeldMessage& message : held) {
        if (message.category.startsWith("qt.qpa")) {
            detail = message.text.trimmed().toStdString();
            break;
        }
    }
    std::fprintf(stderr,
                 "The Vetrel bench is a window program: it needs a graphical session, and none "
                 "is here\n(%s).\n%s%s%s"
                 "Start it from a terminal of your desktop, or log in with ssh -X.\n"
                 "vetrel-lab, the command-line companion, needs no display (vetrel-lab --help).\n",
                 SessionDescription().c_str(), detail.empty() ? "" : "Qt said: ", detail.c_str(),
                 detail.empty() ? "" : "\n");
    // std::_Exit need not flush streams, so the text goes out first.
    std::fflush(stderr);
    // Nothing of the half-made application is torn down: Qt is in no state for it.
    std::_Exit(1);
}

void HoldOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        ExplainAndEnd();
    }
    // The category is copied because the context's pointer need not outlive this call.
    held.push_back({type, QByteArray(context.category != nullptr ? context.category : ""), text});
}

}  // namespace

WindowSystemStart::WindowSystemStart() {
    previousHandler = qInstallMessageHandler(HoldOrExplain);
}

WindowSystemStart::~WindowSystemStart() {
    Done();
}

void WindowSystemStart::Done() {
    if (!active_) {
        return;
    }
    // Cleared first, so the destructor after an explicit Done neither reinstalls nor replays.
    active_ = false;
    // Restored before the replay; otherwise qt_message_output would call HoldOrExplain and queue
    // each message again.
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> messages = std::exchange(held, {});
    for (const HeldMessage& message : messages) {
        // File, line and function were not held, so they are passed as null and 0.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace vetrel::platform
