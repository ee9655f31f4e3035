// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QPicture>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/image.h"

namespace vetrel::platform {
namespace {

ButtonCheckedSource& CheckedSource() {
    static ButtonCheckedSource source;
    return source;
}

// The layouts give every clickable picture the hand-point cursor, and no other picture.
bool IsPictureButton(const TImage* image) {
    return image->testAttribute(Qt::WA_SetCursor) &&
           image->cursor().shape() == Qt::PointingHandCursor;
}

std::optional<bool> CheckedOf(const TImage* image) {
    const ButtonCheckedSource& source = CheckedSource();
    if (!source || !IsPictureButton(image)) {
        return std::nullopt;
    }
    return source(*image);
}

// Screen readers keep the states they have read and rely on change events. The checked state
// lives in the window's own data, which changes only in click handlers, and a click on one
// button may change others (the button of the device chosen before goes unchecked), so after
// every click all the buttons clients have seen are compared with what they were last told.
class StateNotifier : public QObject {
public:
    using QObject::QObject;

    static StateNotifier* instance() {
        static QPointer<StateNotifier> notifier;
        if (notifier.isNull() && QCoreApplication::instance() != nullptr) {
            notifier = new StateNotifier(QCoreApplication::instance());
        }
        return notifier.data();
    }

    void watch(TImage* image) {
        const bool known = std::any_of(watched_.begin(), watched_.end(),
                                       [image](const Watched& w) { return w.image == image; });
        if (known) {
            return;
        }
        watched_.push_back({image, CheckedOf(image)});
        connect(image, &TImage::clicked, this, &StateNotifier::schedule);
    }

    // The comparison runs from the event loop, once the click's handlers have all run.
    void schedule() {
        if (pending_) {
            return;
        }
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            check();
        });
    }

private:
    struct Watched {
        QPointer<TImage> image;
        std::optional<bool> told;
    };

    void check() {
        std::erase_if(watched_, [](const Watched& w) { return w.image.isNull(); });
        for (Watched& w : watched_) {
            const std::optional<bool> now = CheckedOf(w.image.data());
            if (now == w.told) {
                continue;
            }
            QAccessible::State changed;
            changed.checkable = now.has_value() != w.told.has_value();
            changed.checked = now.value_or(false) != w.told.value_or(false);
            w.told = now;
            QAccessibleStateChangeEvent event(w.image.data(), changed);
            QAccessible::updateAccessibility(&event);
        }
    }

    std::vector<Watched> watched_;
    bool pending_ = false;
};

class PictureAccessible : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    explicit PictureAccessible(TImage* image) : QAccessibleWidget(image, QAccessible::Graphic) {
        if (StateNotifier* notifier = StateNotifier::instance()) {
            notifier->watch(image);
        }
    }

    QAccessible::Role role() const override {
        return IsPictureButton(image()) ? QAccessible::Button : QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (const std::optional<bool> checked = CheckedOf(image())) {
            state.checkable = true;
            state.checked = *checked;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ImageInterface && role() == QAccessible::Graphic) {
            return static_cast<QAccessibleImageInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (IsPictureButton(image())) {
            names.prepend(pressAction());
        }
        return names;
    }

    // The click comes from the event loop, as a mouse click does: the client's call returns at
    // once, even when the handler opens a modal error box.
    void doAction(const QString& name) override {
        if (name != pressAction() || !IsPictureButton(image())) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (!image()->isEnabled()) {
            return;
        }
        TImage* target = image();
        QTimer::singleShot(0, target, [target] { emit target->clicked(); });
    }

    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return image()->pictureSize(); }
    QPoint imagePosition() const override { return rect().topLeft(); }  // screen coordinates

private:
    TImage* image() const { return static_cast<TImage*>(widget()); }
};

// A text label with a name of its own: the name says what it shows, its text the current value.
class ReadoutAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadoutAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return label()->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The text, read-only, with no caret and no selection. Offsets out of range are clipped to
    // the text.
    QString text(int startOffset, int endOffset) const override {
        const QString whole = label()->text();
        const int size = static_cast<int>(whole.size());
        const int start = std::clamp(startOffset, 0, size);
        const int end = endOffset < 0 ? size : std::clamp(endOffset, start, size);
        return whole.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(label()->text().size()); }
    void selection(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QLabel* label() const { return static_cast<QLabel*>(widget()); }
};

bool ShowsText(const QLabel* label) {
    return label->pixmap().isNull() && label->picture().isNull() && label->movie() == nullptr;
}

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String(TImage::staticMetaObject.className())) {
        return new PictureAccessible(static_cast<TImage*>(object));
    }
    if (className == QLatin1String(QLabel::staticMetaObject.className())) {
        auto* label = static_cast<QLabel*>(object);
        if (!label->accessibleName().isEmpty() && ShowsText(label)) {
            return new ReadoutAccessible(label);
        }
    }
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static bool installed = false;
    if (installed) {
        return;
    }
    if (QCoreApplication::instance() == nullptr) {
        qWarning(
            "InstallAccessibility before the application object: Qt's own interface would "
            "answer for labels");
        return;
    }
    installed = true;
    QAccessible::installFactory(&Factory);
}

void SetButtonCheckedSource(ButtonCheckedSource source) {
    CheckedSource() = std::move(source);
    if (StateNotifier* notifier = StateNotifier::instance()) {
        notifier->schedule();
    }
}

}  // namespace vetrel::platform
