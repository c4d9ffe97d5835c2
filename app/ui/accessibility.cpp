#include "ui/accessibility.h"

#include "i18n/i18n.h"
#include "ui/dropdown.h"
#include "ui/fields/field_box.h"
#include "ui/interactive.h"
#include "ui/overlay_route.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <optional>

namespace accessibility {

namespace {

struct Extra {
    std::optional<Role> role;
    std::function<QString()> name;
    bool checked = false;
    QString error;
};

QHash<const QObject*, Extra>& extras()
{
    static QHash<const QObject*, Extra> all;
    return all;
}

Extra& extraOf(QWidget* widget)
{
    auto& all = extras();
    if (!all.contains(widget))
        QObject::connect(widget, &QObject::destroyed, [widget] { extras().remove(widget); });
    return all[widget];
}

const Extra* findExtra(const QObject* object)
{
    const auto& all = extras();
    const auto it = all.constFind(object);
    return it == all.constEnd() ? nullptr : &*it;
}

QHash<QString, Maker>& makers()
{
    static QHash<QString, Maker> all;
    return all;
}

// Without a bridge listening nothing is told (and no interface is made just to tell it).
void send(QObject* object, QAccessible::Event type)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

// The texts a sighted user reads inside `widget`, in reading order: its shown labels.
QStringList shownTexts(const QWidget* widget)
{
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (!label->text().trimmed().isEmpty())
            texts << plainText(label->text());
        return texts;
    }
    for (const QLabel* label : widget->findChildren<QLabel*>()) {
        if (label->isVisibleTo(widget) && !label->text().trimmed().isEmpty())
            texts << plainText(label->text());
    }
    return texts;
}

// The caption on the control's row, to its left (a switch beside its label).
QString rowCaption(const QWidget* control)
{
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return {};
    const QRect box = control->geometry();
    const QLabel* nearest = nullptr;
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect at = label->geometry();
        if (!label->isVisibleTo(parent) || label->text().trimmed().isEmpty() || at.right() > box.left() ||
            at.bottom() < box.top() || at.top() > box.bottom())
            continue;
        if (!nearest || at.right() > nearest->geometry().right())
            nearest = label;
    }
    return nearest ? plainText(nearest->text()) : QString();
}

QString ownName(const QWidget* widget)
{
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const Extra* extra = findExtra(widget); extra && extra->name)
        return extra->name();
    return {};
}

QString description(const QWidget* widget, const QString& name)
{
    QString text = widget->accessibleDescription();
    if (text.isEmpty())
        text = widget->toolTip();
    text = plainText(text);
    // A tooltip that only repeats the name says nothing more.
    return text == name ? QString() : text;
}

// What a kit widget is now: its declared role, an automatic one resolved by whether it has an
// action. Read each time, so an interface made early never keeps a role from before it was set.
Role roleOf(const QWidget* widget)
{
    const Extra* extra = findExtra(widget);
    const Role role = extra && extra->role ? *extra->role : Role::button;
    if (role != Role::automatic)
        return role;
    const auto* pressable = qobject_cast<const Interactive*>(widget);
    return pressable && pressable->isInteractive() ? Role::button : Role::group;
}

// The kit's own controls and texts: an Interactive reads as Qt's own buttons read, a notification
// or a field's error by its text.
class ControlAccessible final : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    QAccessible::Role role() const override
    {
        switch (roleOf(widget())) {
        case Role::radio: return QAccessible::RadioButton;
        case Role::checkBox: return QAccessible::CheckBox;
        case Role::group: return QAccessible::Grouping;
        case Role::notification: return QAccessible::Notification;
        case Role::alert: return QAccessible::AlertMessage;
        case Role::page: return QAccessible::Pane;
        case Role::button:
        case Role::automatic: break;
        }
        return QAccessible::Button;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const Role kind = roleOf(widget());
        if (pressable(kind) && !enabled())
            s.disabled = true;
        // The workspace hands the focus to a page when it opens it.
        if (kind == Role::page)
            s.focusable = true;
        if (kind == Role::radio || kind == Role::checkBox) {
            s.checkable = true;
            const Extra* extra = findExtra(widget());
            s.checked = extra && extra->checked;
        }
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        const Role kind = roleOf(widget());
        const bool message = kind == Role::notification || kind == Role::alert;
        switch (t) {
        case QAccessible::Name: {
            QString name = ownName(widget());
            if (name.isEmpty()) {
                const QStringList texts = shownTexts(widget());
                // A grouping is named by its title; a control or a message by all it shows.
                if (kind != Role::page)
                    name = kind == Role::group ? texts.value(0) : texts.join(QLatin1Char(' '));
                // A switch shows no text: the caption beside it names it.
                if (name.isEmpty() && kind == Role::checkBox)
                    name = rowCaption(widget());
            }
            return name;
        }
        case QAccessible::Description: return message ? QString() : description(widget(), text(QAccessible::Name));
        default: return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override
    {
        const Role kind = roleOf(widget());
        if (!pressable(kind) || !enabled())
            return {};
        if (kind == Role::radio || kind == Role::checkBox)
            return {toggleAction()};
        return {pressAction()};
    }

    void doAction(const QString& action) override
    {
        if (!actionNames().contains(action))
            return;
        if (auto* control = qobject_cast<Interactive*>(widget()))
            control->activate();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    static bool pressable(Role kind) { return kind == Role::button || kind == Role::radio || kind == Role::checkBox; }
    bool enabled() const
    {
        const auto* control = qobject_cast<const Interactive*>(widget());
        return widget()->isEnabled() && (!control || control->isInteractive());
    }
};

// The caption above a field-like box: the label its field is known by.
QLabel* captionOf(const QWidget* field)
{
    for (const QWidget* up = field; up; up = up->parentWidget()) {
        if (auto* caption = up->findChild<QLabel*>(QStringLiteral("fieldCaption")); caption && caption->isVisibleTo(up))
            return caption;
        if (up->inherits("FormField") || up->isWindow())
            break;
    }
    return nullptr;
}

// A choice field or a date box, as Qt's own combo box reads on Linux: the chosen text (or the
// hint) as its name and value, the caption as the label it is known by.
class ChoiceAccessible final : public QAccessibleWidget {
public:
    explicit ChoiceAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Value: {
            if (const QString own = widget()->accessibleName(); !own.isEmpty())
                return own;
            QString shown;
            if (const auto* dropdown = qobject_cast<const DropdownField*>(widget()))
                shown = dropdown->shownText();
            else
                shown = shownTexts(widget()).join(QLatin1Char(' '));
            // Nothing chosen and no hint: the caption is all there is to read.
            if (shown.trimmed().isEmpty() && t == QAccessible::Name) {
                if (const QLabel* caption = captionOf(widget()))
                    shown = plainText(caption->text());
            }
            return shown;
        }
        case QAccessible::Description: {
            // An error first; else what the field is, for a choice with no caption of its own (a
            // column's head).
            const Extra* extra = findExtra(widget());
            return extra && !extra->error.isEmpty() ? extra->error : widget()->accessibleDescription();
        }
        default: return QAccessibleWidget::text(t);
        }
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found;
        if (match & QAccessible::Label) {
            if (QLabel* caption = captionOf(widget()))
                found.append({QAccessible::queryAccessibleInterface(caption), QAccessible::Label});
        }
        return found;
    }

    QStringList actionNames() const override
    {
        return widget()->isEnabled() ? QStringList{showMenuAction(), pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        if (!actionNames().contains(action))
            return;
        if (auto* dropdown = qobject_cast<DropdownField*>(widget()))
            dropdown->open();
        else if (auto* box = qobject_cast<FieldBox*>(widget()))
            emit box->tapped();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The barrier of a sheet or dialog: the dimmed layer over everything underneath.
class Barrier final : public QWidget {
public:
    Barrier(QWidget* route, QString englishLabel) : QWidget(route), label_(std::move(englishLabel))
    {
        setObjectName(QStringLiteral("overlayBarrier"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(route->rect());
        route->installEventFilter(this);
    }
    QString label() const { return trText(label_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }

private:
    QString label_;
};

// The barrier of a route; none for a menu (Barrier has no meta-object of its own, so no findChild).
Barrier* barrierOf(const QWidget* route)
{
    for (QObject* child : route->children()) {
        if (auto* barrier = dynamic_cast<Barrier*>(child))
            return barrier;
    }
    return nullptr;
}

class BarrierAccessible final : public QAccessibleWidget {
public:
    explicit BarrierAccessible(Barrier* barrier) : QAccessibleWidget(barrier, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<Barrier*>(widget())->label();
        return t == QAccessible::Description ? QString() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            closeOverlay(widget());
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

const QLabel* namedLabel(const QWidget* route, const char* name)
{
    for (const QLabel* label : route->findChildren<QLabel*>(QString::fromLatin1(name))) {
        if (label->isVisibleTo(route))
            return label;
    }
    return nullptr;
}

// A sheet or dialog: a dialog named by its title (a confirmation an alert, as Qt reads its message
// box, its question its description); a menu a plain grouping.
class RouteAccessible final : public QAccessibleWidget {
public:
    explicit RouteAccessible(QWidget* route) : QAccessibleWidget(route, QAccessible::Dialog) {}

    QAccessible::Role role() const override
    {
        if (!barrierOf(widget()))
            return QAccessible::Grouping;
        return namedLabel(widget(), kMessageName) ? QAccessible::AlertMessage : QAccessible::Dialog;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = true;
        return s;
    }
    // The content before the barrier that lies under all of it.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        for (QWidget* child : widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !dynamic_cast<Barrier*>(child) && child->geometry().contains(at))
                return QAccessible::queryAccessibleInterface(child);
        }
        Barrier* barrier = barrierOf(widget());
        return barrier && widget()->rect().contains(at) ? QAccessible::queryAccessibleInterface(barrier) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QLabel* title = namedLabel(widget(), kTitleName);
            return title ? plainText(title->text()) : QString();
        }
        if (t == QAccessible::Description) {
            const QLabel* message = namedLabel(widget(), kMessageName);
            return message ? plainText(message->text()) : QString();
        }
        return QAccessibleWidget::text(t);
    }
};

// The program's window: a frame named by the program, whose readable children leave out what an
// open sheet or dialog covers.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = ownName(widget());
        return text;
    }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> all = children();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> children() const
    {
        QList<QWidget*> all;
        qsizetype top = -1;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow())
                continue;
            if (auto* route = qobject_cast<OverlayRoute*>(w);
                route && route->isVisible() && !route->isClosing() && barrierOf(route))
                top = all.size();
            all.append(w);
        }
        // What lies under the topmost modal overlay cannot be reached while it is open.
        return top > 0 ? all.mid(top) : all;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (const Maker maker = makers().value(className))
        return maker(widget);
    if (auto* barrier = dynamic_cast<Barrier*>(widget))
        return new BarrierAccessible(barrier);
    // A shown window of the program's own (its frame, a page shown on its own) rather than one
    // of Qt's; a widget not yet placed in its parent is no window.
    if (widget->isWindow() && widget->isVisible() && widget->windowType() == Qt::Window &&
        (className == QLatin1String("QWidget") || !className.startsWith(QLatin1Char('Q'))))
        return new WindowAccessible(widget);
    if (const Extra* extra = findExtra(widget); (extra && extra->role) || qobject_cast<Interactive*>(widget))
        return new ControlAccessible(widget);
    if (qobject_cast<DropdownField*>(widget) || qobject_cast<FieldBox*>(widget))
        return new ChoiceAccessible(widget);
    if (qobject_cast<OverlayRoute*>(widget))
        return new RouteAccessible(widget);
    return nullptr;
}

}  // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        // A window made before the kit (the program's frame) may have been read already: it is
        // read again through the factory.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            QAccessibleInterface* iface = window->windowType() == Qt::Window && window->isVisible()
                ? QAccessible::queryAccessibleInterface(window)
                : nullptr;
            if (iface && !dynamic_cast<WindowAccessible*>(iface))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
        }
        return true;
    }();
    Q_UNUSED(installed);
}

void setRole(QWidget* widget, Role role)
{
    install();
    extraOf(widget).role = role;
}

void setNameSource(QWidget* widget, std::function<QString()> name)
{
    extraOf(widget).name = std::move(name);
    send(widget, QAccessible::NameChanged);
}

void setChecked(QWidget* widget, bool checked)
{
    Extra& extra = extraOf(widget);
    if (extra.checked == checked)
        return;
    extra.checked = checked;
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void actionChanged(QWidget* widget)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.disabled = true;
    changed.focusable = true;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void nameField(QWidget* field, const QString& caption, const QString& error)
{
    if (!field)
        return;
    install();
    if (qobject_cast<DropdownField*>(field) || qobject_cast<FieldBox*>(field)) {
        Extra& extra = extraOf(field);
        if (extra.error != error) {
            extra.error = error;
            send(field, QAccessible::DescriptionChanged);
        }
        return;
    }
    // Qt's own fields: the caption as the name; the error while it shows as the description, else
    // the placeholder as Qt gives it.
    if (!caption.isEmpty())
        field->setAccessibleName(caption);
    field->setAccessibleDescription(error);
}

void choiceChanged(QWidget* field)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    if (!iface)
        return;
    QAccessibleValueChangeEvent value(field, iface->text(QAccessible::Value));
    QAccessible::updateAccessibility(&value);
    send(field, QAccessible::NameChanged);
}

void nameValue(QLabel* value, const QLabel* caption)
{
    QString name = plainText(caption->text()).trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    value->setAccessibleName(name.isEmpty() ? QString() : name + QStringLiteral(": ") + plainText(value->text()));
}

void addBarrier(QWidget* route, const QString& englishLabel)
{
    install();
    if (!englishLabel.isEmpty() && !barrierOf(route))
        new Barrier(route, englishLabel);
}

void overlaysChanged(QWidget* window)
{
    if (window)
        send(window, QAccessible::ObjectReorder);
}

QString titleAround(const QWidget* widget)
{
    for (const QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (const Extra* extra = findExtra(up);
            extra && extra->name && (extra->role == Role::group || extra->role == Role::page)) {
            if (const QString name = extra->name(); !name.isEmpty())
                return name;
        }
        if (qobject_cast<const OverlayRoute*>(up)) {
            const QLabel* title = namedLabel(up, kTitleName);
            return title ? plainText(title->text()) : QString();
        }
    }
    return {};
}

void registerMaker(const char* className, Maker maker)
{
    install();
    makers().insert(QString::fromLatin1(className), maker);
}

QString plainText(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText().trimmed();
}

}  // namespace accessibility
