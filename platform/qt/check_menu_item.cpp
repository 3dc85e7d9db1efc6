/*
 * Gives a checkable QAction inside a QMenu its own accessible object. Qt asks the installed
 * factory for an interface, and the factory wraps the action in an object that holds no copy of
 * its state: name, place, check mark and focus are read from the action and its menu on each call.
 * The action may be destroyed while the interface is still held, so the methods that use it first
 * make sure that it is there.
 */
#include "platform/qt/check_menu_item.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

// Removes the marks one at a time and resumes one place further on: "&Save && Exit" loses the mark
// at 0, then the one at 5, and reads "Save & Exit".
QString without_mnemonic_marks(QString text) {
    for (qsizetype at = text.indexOf(u'&'); at >= 0; at = text.indexOf(u'&', at + 1)) {
        text.remove(at, 1);  // "&&" leaves one '&', which the next search steps over
    }
    return text;
}

class CheckMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit CheckMenuItem(QAction* action) : action_(action) {}

    // An action that has been deleted, or taken out of its menu, makes the interface invalid.
    bool isValid() const override { return action_ != nullptr && menu() != nullptr; }
    QObject* object() const override { return action_; }
    QWindow* window() const override {
        QMenu* shown = menu();
        return shown != nullptr ? shown->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        if (!isValid()) {
            return {};
        }
        if (kind == QAccessible::Name) {
            return without_mnemonic_marks(action_->text());
        }
        if (kind == QAccessible::Accelerator) {
            return action_->shortcut().toString(QKeySequence::NativeText);
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QMenu* shown = menu();
        if (shown == nullptr) {
            return {};
        }
        // actionGeometry is relative to the menu, while accessibility wants screen coordinates.
        const QRect place = shown->actionGeometry(action_);
        return {shown->mapToGlobal(place.topLeft()), place.size()};
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        QMenu* shown = menu();
        state.checkable = true;
        state.focusable = true;
        if (!isValid()) {
            state.invisible = true;
            return state;
        }
        state.checked = action_->isChecked();
        state.disabled = !action_->isEnabled();
        state.invisible = !action_->isVisible() || !shown->isVisible();
        // The keyboard focus belongs to the menu, not to its items; the highlighted action is what
        // counts as focused.
        state.focused = shown->activeAction() == action_;
        state.active = state.focused;
        return state;
    }

    // Without this cast Qt would not find the action interface, and the item could be read but not
    // toggled.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (isValid() && name == toggleAction()) {
            action_->trigger();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override {
        if (!isValid() || action_->shortcut().isEmpty()) {
            return {};
        }
        return {action_->shortcut().toString(QKeySequence::NativeText)};
    }

private:
    QMenu* menu() const {
        if (action_ == nullptr) {
            return nullptr;
        }
        // An action can be attached to several widgets, a tool bar among them; the first QMenu in
        // the list is taken.
        for (QObject* holder : action_->associatedObjects()) {
            if (auto* shown = qobject_cast<QMenu*>(holder)) {
                return shown;
            }
        }
        return nullptr;
    }

    // Turns null by itself when the action is destroyed, which the null checks above rely on.
    QPointer<QAction> action_;
};

// Returning nullptr leaves the object to Qt's other factories, so plain actions are not affected.
// Qt takes ownership of the interface returned.
QAccessibleInterface* check_menu_item_of(const QString&, QObject* object) {
    auto* action = qobject_cast<QAction*>(object);
    return action != nullptr && action->isCheckable() ? new CheckMenuItem(action) : nullptr;
}

}  // namespace

void install_check_menu_items() {
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(check_menu_item_of);
        installed = true;
    }
}
