// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's side of its page (packaging/web/vetrel-page.js): what a desktop's
// window system and screen reader bridge would do, done with the page. Linked into the browser
// program only, where it starts itself with the application object:
// - a change of the screen's density (the browser's zoom, a window moved to another screen)
//   sizes the canvas anew and repaints every window whole: Qt resizes its windows' buffers for
//   the new density on the next paint and keeps only what that paint draws, which would leave
//   the rest blank or garbage. The density is looked at before each paint (Qt reads it from the
//   browser each time, and the browser tells no change of it reliably);
// - the windows stay on the page's screen when it shrinks (a narrowed browser window): a window
//   partly off it is moved back, its title bar first; the page learns the main window's outer
//   size to keep its screen at least that large, scrolling where the browser is smaller;
// - every window's client area starts on a whole device pixel (PlaceWindows: Qt's drawing of
//   a window onto the page would otherwise drop or double columns of its picture);
// - Alt pressed and released alone opens the menu bar's keyboard mode, as on the desktop (Qt
//   in the browser sees the key but not the shortcut check the menu bar waits for);
// - the end of the program (the main window's close box) is told to the page, which says so
//   and offers a restart, instead of leaving Qt's event loop, which Qt in the browser cannot do;
// - Qt's console note for every copy to the clipboard is left out;
// - the windows' controls and readouts, as Qt's accessibility interfaces describe them to a
//   desktop screen reader, are handed to the page (vetrelPage.access) whenever they change, and
//   the page's own controls press, set and type through the same interfaces (vetrelAccess).
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

QtMessageHandler previousHandler = nullptr;

void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt 6.4's clipboard in the browser writes this (so spelt) at every Ctrl+C.
    if (message == QLatin1String("copy succeeeded")) {
        return;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    }
}

// Calls the page's vetrelPage.NAME(argument) where the page has it (a page without the
// functions, such as Qt's own test shell, is left alone).
// clang-format off
EM_JS(void, CallPage, (const char* name, const char* argument), {
    const page = Module.vetrelPage;
    const f = page && page[UTF8ToString(name)];
    if (typeof f === 'function') {
        f.call(page, UTF8ToString(argument));
    }
});

// Qt's own handler of a resized browser window: the canvas gets the size in device pixels.
EM_JS(void, ResizeScreens, (), {
    if (typeof Module.qtResizeAllScreens === 'function') {
        Module.qtResizeAllScreens(null);
    }
});
// clang-format on

void TellPage(const char* name, const std::string& argument) {
    CallPage(name, argument.c_str());
}

QMainWindow* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(w)) {
            return main;
        }
    }
    return nullptr;
}

void RepaintAll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            w->update();
            for (QWidget* child : w->findChildren<QWidget*>()) {
                child->update();
            }
        }
    }
}

// The smallest shift (0, 1, -1, 2, -2, ...) that puts logical coordinate u on a whole device
// pixel at `density`: of those that keep it within [low, high] where one does, else of all; 0
// where no shift of up to 16 pixels does (a density of 1.1 needs up to 5, 1.25 up to 2, 1.5 one).
int ToWholeDevicePixel(int u, qreal density, int low, int high) {
    int fallback = 0;
    bool found = false;
    for (int step = 0; step <= 16; ++step) {
        for (const int d : {step, -step}) {
            const double device = double(u + d) * density;
            if (std::abs(device - std::round(device)) > 1e-6) {
                continue;
            }
            if (u + d >= low && u + d <= high) {
                return d;
            }
            if (!found) {
                fallback = d;
                found = true;
            }
        }
    }
    return fallback;
}

// Places every visible window: one that reaches past the screen is moved back onto it (its
// right and bottom edges inside where it fits, its top-left corner, the title bar by which it
// is dragged, always inside), and its client area's corner is put on a whole device pixel. Qt
// in the browser draws a window's picture onto the page's canvas at the window's place in CSS
// pixels, sampling the nearest picture pixel: where the corner falls between device pixels (an
// odd CSS pixel at a density of 1.5) every device pixel's centre lies on the border of two
// picture pixels, the rounding goes either way column by column, and a caption's one-pixel
// strokes vanish while others double ("Генератор" read "‾енератор").
void PlaceWindows() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    const qreal density = screen->devicePixelRatio();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowHandle() == nullptr) {
            continue;
        }
        const QRect outer = w->frameGeometry();
        // A window still where this put it is placed from where it was before, so that the
        // shifts for one density do not add up over density changes (back at 1 the window is
        // where it was at 1); one moved since (a drag) is placed from where it is now.
        const QPoint placed = w->property("vetrelPlaced").toPoint();
        const QVariant wanted = w->property("vetrelWanted");
        const QPoint from =
            wanted.isValid() && placed == outer.topLeft() ? wanted.toPoint() : outer.topLeft();
        const int lastX = std::max(area.left(), area.right() + 1 - outer.width());
        const int lastY = std::max(area.top(), area.bottom() + 1 - outer.height());
        QPoint to(std::max(area.left(), std::min(from.x(), lastX)),
                  std::max(area.top(), std::min(from.y(), lastY)));
        // The client area lies at a fixed offset (the title bar, the border) inside the frame.
        const QPoint inset = w->geometry().topLeft() - outer.topLeft();
        to += QPoint(ToWholeDevicePixel(to.x() + inset.x(), density, area.left() + inset.x(),
                                        lastX + inset.x()),
                     ToWholeDevicePixel(to.y() + inset.y(), density, area.top() + inset.y(),
                                        lastY + inset.y()));
        w->setProperty("vetrelWanted", from);
        w->setProperty("vetrelPlaced", to);
        if (to != outer.topLeft()) {
            w->move(to);  // a top-level widget's position is its frame's
        }
    }
}

void ReportMainWindowSize() {
    if (QMainWindow* main = MainWindow(); main != nullptr && main->isVisible()) {
        const QSize outer = main->frameGeometry().size();
        TellPage("mainWindowSize",
                 std::to_string(outer.width()) + "x" + std::to_string(outer.height()));
    }
}

// --- Accessibility: the controls in a list the page mirrors ---

// The interfaces of the list last handed to the page, by their index there.
std::vector<QPointer<QObject>>& Listed() {
    static std::vector<QPointer<QObject>> listed;
    return listed;
}

const char* Kind(const QAccessibleInterface* a) {
    switch (a->role()) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::MenuItem:
            return "button";
        case QAccessible::SpinBox:
            return "spin";
        case QAccessible::Slider:
            return "slider";
        case QAccessible::StaticText:
            return "text";
        default:
            return nullptr;
    }
}

void Describe(QAccessibleInterface* a, QJsonArray& out, int depth) {
    if (a == nullptr || depth > 32 || a->state().invisible) {
        return;
    }
    const char* kind = Kind(a);
    QObject* object = a->object();
    if (kind != nullptr && object != nullptr) {
        QJsonObject item;
        const QString name = a->text(QAccessible::Name);
        const QString value = a->text(QAccessible::Value);
        // Of the texts, only readouts (a name of their own and the text as the value): a
        // caption of the layout names the control beside it, whose name it is already.
        if (qstrcmp(kind, "text") != 0 || (!name.isEmpty() && !value.isEmpty())) {
            item[QStringLiteral("id")] = int(Listed().size());
            item[QStringLiteral("kind")] = QLatin1String(kind);
            item[QStringLiteral("name")] = name;
            item[QStringLiteral("description")] = a->text(QAccessible::Description);
            item[QStringLiteral("value")] = value;
            item[QStringLiteral("enabled")] = !a->state().disabled;
            if (a->state().checkable) {
                item[QStringLiteral("checked")] = bool(a->state().checked);
            }
            if (QAccessibleValueInterface* v = a->valueInterface()) {
                item[QStringLiteral("value")] = v->currentValue().toString();
                item[QStringLiteral("min")] = v->minimumValue().toString();
                item[QStringLiteral("max")] = v->maximumValue().toString();
            }
            // A spin edit of the form library names its range by the layouts' own properties.
            for (const char* p : {"minValue", "maxValue"}) {
                const QVariant range = object->property(p);
                if (range.isValid()) {
                    item[QLatin1String(p[1] == 'i' ? "min" : "max")] = range.toString();
                }
            }
            Listed().emplace_back(object);
            out.append(item);
        }
    }
    for (int i = 0; i < a->childCount(); ++i) {
        Describe(a->child(i), out, depth + 1);
    }
}

std::string& LastPublished() {
    static std::string last;
    return last;
}

void PublishAccess() {
    Listed().clear();
    QJsonArray windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) {
            continue;
        }
        QJsonArray items;
        Describe(QAccessible::queryAccessibleInterface(w), items, 0);
        QJsonObject window;
        window[QStringLiteral("title")] = w->windowTitle();
        window[QStringLiteral("modal")] = w == QApplication::activeModalWidget();
        window[QStringLiteral("items")] = items;
        windows.append(window);
    }
    std::string text = QJsonDocument(windows).toJson(QJsonDocument::Compact).toStdString();
    if (text != LastPublished()) {
        LastPublished() = text;
        TellPage("access", text);
    }
}

// Published once after a burst of changes, with the event loop's next turn.
void SchedulePublish() {
    static bool scheduled = false;
    if (!scheduled) {
        scheduled = true;
        QTimer::singleShot(0, qApp, [] {
            scheduled = false;
            PublishAccess();
        });
    }
}

void AccessibilityUpdate(QAccessibleEvent* event) {
    switch (event->type()) {
        case QAccessible::NameChanged:
        case QAccessible::ValueChanged:
        case QAccessible::StateChanged:
        case QAccessible::TextUpdated:
        case QAccessible::TextInserted:
        case QAccessible::TextRemoved:
        case QAccessible::ObjectShow:
        case QAccessible::ObjectHide:
        case QAccessible::DialogStart:
        case QAccessible::DialogEnd:
            SchedulePublish();
            break;
        default:
            break;
    }
}

// The page's control number `id` (an index of the list last handed to it): "press", or "set"
// with a value (a number for a spin edit or a track bar). Returns whether it was done.
bool Access(int id, std::string action, std::string value) {
    if (id < 0 || size_t(id) >= Listed().size() || Listed()[size_t(id)].isNull()) {
        return false;
    }
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Listed()[size_t(id)]);
    if (a == nullptr || a->state().disabled) {
        return false;
    }
    if (QApplication::activeModalWidget() != nullptr) {
        // Behind a modal box nothing is operable, as with the mouse.
        QWidget* modal = QApplication::activeModalWidget();
        auto* widget = qobject_cast<QWidget*>(a->object());
        if (widget != nullptr && widget->window() != modal && !modal->isAncestorOf(widget)) {
            return false;
        }
    }
    if (action == "press") {
        if (QAccessibleActionInterface* actions = a->actionInterface()) {
            const QStringList names = actions->actionNames();
            for (const QString& name : {QAccessibleActionInterface::pressAction(),
                                        QAccessibleActionInterface::toggleAction()}) {
                if (names.contains(name)) {
                    actions->doAction(name);
                    return true;
                }
            }
        }
        return false;
    }
    if (action == "set") {
        bool ok = false;
        const int number = QString::fromStdString(value).toInt(&ok);
        if (!ok) {
            return false;
        }
        if (QAccessibleValueInterface* v = a->valueInterface()) {
            v->setCurrentValue(number);
            return true;
        }
    }
    return false;
}

// --- The application-wide watcher ---

class PageWatcher : public QObject {
public:
    explicit PageWatcher(QObject* parent) : QObject(parent) {
        settle_.setSingleShot(true);
        settle_.setInterval(300);  // ms after a window's last move
        connect(&settle_, &QTimer::timeout, this, [] { PlaceWindows(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Alt && !key->isAutoRepeat()) {
                    OfferAltToMenuBar();
                }
                break;
            }
            case QEvent::UpdateRequest:
                // Before the window paints: the repaint marked now is part of this paint.
                if (QScreen* screen = QGuiApplication::primaryScreen()) {
                    const qreal density = screen->devicePixelRatio();
                    if (density != density_) {
                        const bool first = density_ == 0;  // the first paint is whole anyway
                        density_ = density;
                        if (!first) {
                            ResizeScreens();
                            // A whole device pixel at one density may lie between two at another.
                            PlaceWindows();
                            RepaintAll();
                        }
                    }
                }
                // A readout's new text comes with no accessibility event: the list is looked at
                // again after each paint (handed to the page only where it changed).
                SchedulePublish();
                break;
            case QEvent::Quit:
                // Qt 6.4 in the browser cannot leave its event loop: ending it reaches an event
                // loop whose stack the browser has already unwound, and the program crashes
                // (the windows stop being drawn). So the quit is left out, and the page says
                // the program has ended once the windows have gone.
                if (watched == qApp) {
                    QTimer::singleShot(0, qApp, [] {
                        for (QWidget* w : QApplication::topLevelWidgets()) {
                            w->hide();
                        }
                        TellPage("ended", "");
                    });
                    return true;
                }
                break;
            case QEvent::Move:
                // A window dragged by its title bar lands anywhere: it is put on a whole device
                // pixel once the drag has rested a moment, not at each step (Qt moves a dragged
                // window by the pointer's steps, which a shift back at each would swallow).
                if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                    settle_.start();
                }
                break;
            case QEvent::Show:
                if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                    QTimer::singleShot(0, qApp, [] {
                        PlaceWindows();
                        ReportMainWindowSize();
                        PublishAccess();
                    });
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    // The menu bar waits for a shortcut check of Alt alone (whose modifiers then read as Alt)
    // before it takes the release as the switch to its keyboard mode. The browser's Alt comes
    // with its own modifier already set, which a key event of Alt reads as none, so the menu
    // bar never sees it; the check it waits for is given to the active window, where the menu
    // bar watches. (A key event of Alt with no modifier set reads as Alt alone.)
    void OfferAltToMenuBar() {
        QWidget* window = QApplication::activeWindow();
        if (window == nullptr || window->findChild<QMenuBar*>() == nullptr) {
            return;
        }
        QKeyEvent check(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &check);
    }

    qreal density_ = 0;  // the screen's density at the last paint, 0 before the first
    QTimer settle_;      // a moved window is placed when it fires
};

void Start() {
    // Once the program has made its windows and its event loop runs (and has put back the
    // message handler it holds Qt's start-up messages with).
    QTimer::singleShot(0, qApp, [] {
        previousHandler = qInstallMessageHandler(&FilterMessages);
        qApp->installEventFilter(new PageWatcher(qApp));
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QObject::connect(screen, &QScreen::geometryChanged, qApp, [] {
                PlaceWindows();
                RepaintAll();
            });
        }
        QAccessible::installUpdateHandler(&AccessibilityUpdate);
        QAccessible::setActive(true);
        PlaceWindows();
        ReportMainWindowSize();
        // The controls reach the page after the windows' first paint (UpdateRequest, below), not
        // before it: the picture comes first.
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)

// Called by the page.
EMSCRIPTEN_BINDINGS(vetrel_page) {
    emscripten::function("vetrelAccess", &Access);
}
