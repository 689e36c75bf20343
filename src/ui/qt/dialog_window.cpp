// Lays out dialog templates with Qt widgets and exchanges their values with
// the dialog's control states.
#include "ui/qt/dialog_window.h"

#include "ui/qt/key_codes.h"

#include "platform/host.h"
#include "platform/win_types.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Windows writes line breaks in edit controls as "\r\n"; Qt wants "\n".
QString ToWidgetText(const std::string& text)
{
    // Only multi-line edits convert the breaks back (FromMultiline); a single-line edit's text
    // goes into the state as it stands.
    QString s = Q(text);
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

// Turns each "\n" of a multi-line edit back into "\r\n", so "a\r\nb" shown as "a\nb" is stored
// again as "a\r\nb".
std::string FromMultiline(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return s.toStdString();
}

// A picture control: a sunken frame with the dialog's polyline in black.
// The dialog draws at two pixels a dialog unit; the box scales that to its
// size on this screen.
class CPictureBox : public QFrame {
public:
    // The drawing space is at least one unit each way, so the scale factors in paintEvent never
    // divide by zero; 50 by 30 units gives a 100 by 60 space.
    CPictureBox(int unitsWide, int unitsHigh, QWidget* parent)
        : QFrame(parent), m_Drawn(2 * std::max(unitsWide, 1), 2 * std::max(unitsHigh, 1))
    {
        setFrameStyle(QFrame::Box | QFrame::Sunken);
    }
    void SetPolyline(const std::vector<POINT>& points)
    {
        QPolygon line;
        for (const POINT& p : points)
            line << QPoint(p.x, p.y);
        // An unchanged line asks for no repaint, since Refresh sets the polyline on every change
        // of the control.
        if (line != m_Line) {
            m_Line = line;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        // The clip keeps the line off the frame drawn by QFrame::paintEvent just before.
        painter.setClipRect(contentsRect());
        QPen pen(Qt::black, 1);
        // A cosmetic pen stays one pixel wide whatever the scale below, so lines do not thicken on
        // a large box.
        pen.setCosmetic(true);
        painter.setPen(pen);
        // Maps the drawing space onto the widget: a 100-wide space in a 150-pixel box scales x by
        // 1.5.
        painter.scale(double(width()) / m_Drawn.width(), double(height()) / m_Drawn.height());
        painter.drawPolyline(m_Line);
    }

private:
    QSize m_Drawn;
    QPolygon m_Line;
};

}  // namespace

CQtDialogWindow::CQtDialogWindow(CDialog& dialog, const CDialogTemplate& tmpl, QWidget* parent,
                                 bool modal)
    : QDialog(parent), m_Dialog(&dialog), m_Template(tmpl), m_Modal(modal)
{
    // Object names like "dialog12" and "control7" let the window and its controls be found by id.
    setObjectName(QStringLiteral("dialog%1").arg(tmpl.id));
    if (tmpl.style & ORDUNE_STYLE_NOCAPTION)
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                       Qt::WindowSystemMenuHint);
    // Build reads m_Template and m_Dialog, so it runs only after both are set.
    Build();
}

CQtDialogWindow::~CQtDialogWindow()
{
    // Only a view the dialog still points at is detached; a dialog that has since taken another
    // view keeps it.
    if (m_Dialog && m_Dialog->View() == this)
        m_Dialog->SetView(nullptr);
}

QRect CQtDialogWindow::UnitsToPixels(int x, int y, int cx, int cy) const
{
    // Dialog units: a quarter of the average character width across, an
    // eighth of the font height down.
    QFontMetrics fm(font());
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The average advance over the 52 letters is the base width; with a base of 7 by 16 pixels, x
    // = 8 units gives 8 * 7 / 4 = 14 px and y = 8 gives 8 * 16 / 8 = 16 px.
    double baseX = fm.horizontalAdvance(alphabet) / 52.0;
    double baseY = fm.height();
    // Adding 0.5 before truncating rounds each value to the nearest pixel.
    auto px = [](int units, double base, int div) { return static_cast<int>(units * base / div + 0.5); };
    return QRect(px(x, baseX, 4), px(y, baseY, 8), px(cx, baseX, 4), px(cy, baseY, 8));
}

void CQtDialogWindow::Build()
{
    setWindowTitle(Q(m_Template.caption));
    // A radio group collects consecutive radio items and is dropped at the first item of another
    // kind, so two runs of radios separated by anything else form two groups.
    QButtonGroup* radios = nullptr;
    for (const OrduneDialogItem& item : m_Template.controls) {
        QRect r = UnitsToPixels(item.x, item.y, item.cx, item.cy);
        // A control with no text gets an empty string.
        QString text = item.text ? QString::fromUtf8(item.text) : QString();
        QWidget* w = nullptr;
        unsigned id = item.id;
        if (item.kind != ORDUNE_DLG_RADIO)
            radios = nullptr;
        switch (item.kind) {
        case ORDUNE_DLG_STATIC: {
            auto* label = new QLabel(text, this);
            label->setWordWrap(true);
            Qt::Alignment h = (item.style & ORDUNE_STYLE_RIGHT)    ? Qt::AlignRight
                              : (item.style & ORDUNE_STYLE_CENTER) ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft;
            label->setAlignment(h | Qt::AlignTop);
            w = label;
            break;
        }
        case ORDUNE_DLG_ICON: {
            auto* label = new QLabel(this);
            // The icon is square, sized to the shorter side of its place.
            int side = std::min(r.width(), r.height());
            label->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(side, side));
            w = label;
            break;
        }
        case ORDUNE_DLG_EDIT:
            // A multi-line edit takes no text here; the Refresh at the end of Build fills it from
            // the control state.
            if (item.style & ORDUNE_STYLE_MULTILINE) {
                auto* edit = new QPlainTextEdit(this);
                edit->setLineWrapMode(QPlainTextEdit::NoWrap);
                edit->setReadOnly(item.style & ORDUNE_STYLE_READONLY);
                // textChanged also fires when Refresh sets the text, but Store returns while
                // m_Updating is set, so only the operator's edits reach the state.
                connect(edit, &QPlainTextEdit::textChanged, this, [this, id] { Store(id); });
                w = edit;
            } else {
                auto* edit = new QLineEdit(text, this);
                edit->setReadOnly(item.style & ORDUNE_STYLE_READONLY);
                // textEdited fires for the operator's typing only, so TextEdited is never called
                // for text the dialog set itself.
                connect(edit, &QLineEdit::textEdited, this, [this, id] {
                    Store(id);
                    if (m_Dialog && !m_Updating)
                        m_Dialog->TextEdited(id);
                });
                w = edit;
            }
            // Only edit controls get the filter, so eventFilter reports focus changes of edits
            // alone.
            w->installEventFilter(this);
            break;
        case ORDUNE_DLG_BUTTON: {
            auto* button = new QPushButton(text, this);
            bool isDefault = item.style & ORDUNE_STYLE_DEFAULT;
            button->setDefault(isDefault);
            // Only a button styled as default takes Enter; other push buttons are not made
            // auto-default.
            button->setAutoDefault(isDefault);
            connect(button, &QPushButton::clicked, this, [this, id] {
                if (m_Dialog)
                    m_Dialog->PressButton(id);
            });
            w = button;
            break;
        }
        case ORDUNE_DLG_CHECK:
        case ORDUNE_DLG_RADIO: {
            QAbstractButton* button;
            if (item.kind == ORDUNE_DLG_CHECK) {
                button = new QCheckBox(text, this);
            } else {
                // Consecutive radio buttons of the template form one group.
                if (!radios)
                    radios = new QButtonGroup(this);
                button = new QRadioButton(text, this);
                radios->addButton(button);
            }
            // `radios` is captured as it stands for this item: a check box always captures
            // nullptr, because any non-radio item clears it above.
            connect(button, &QAbstractButton::clicked, this, [this, id, radios] {
                if (!m_Dialog)
                    return;
                Store(id);
                // Clicking one radio unchecks the rest of its group without their own clicked
                // signal, so each of their states is stored here too.
                if (radios)
                    for (QAbstractButton* other : radios->buttons())
                        for (auto& [otherId, widget] : m_Widgets)
                            if (widget == other && otherId != id)
                                Store(otherId);
                if (m_Dialog)
                    m_Dialog->PressButton(id);
            });
            w = button;
            break;
        }
        case ORDUNE_DLG_GROUP: {
            auto* group = new QGroupBox(text, this);
            w = group;
            break;
        }
        case ORDUNE_DLG_COMBO:
        case ORDUNE_DLG_COMBOLIST: {
            auto* combo = new QComboBox(this);
            combo->setEditable(item.kind == ORDUNE_DLG_COMBO);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // Index changes from any source are stored; while Refresh sets the index, Store
            // ignores them.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, id] { Store(id); });
            // Only the operator's pick and typing are told to the dialog.
            connect(combo, &QComboBox::activated, this, [this, id] {
                Store(id);
                if (m_Dialog && !m_Updating)
                    m_Dialog->SelectionChanged(id);
            });
            if (combo->isEditable()) {
                connect(combo, &QComboBox::editTextChanged, this, [this, id] { Store(id); });
                connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, id] {
                    Store(id);
                    if (m_Dialog && !m_Updating)
                        m_Dialog->TextEdited(id);
                });
            }
            // The template's height is the opened list's; the box is one line.
            r.setHeight(combo->sizeHint().height());
            w = combo;
            break;
        }
        case ORDUNE_DLG_LISTBOX: {
            auto* list = new QListWidget(this);
            connect(list, &QListWidget::currentRowChanged, this, [this, id] {
                Store(id);
                // Refresh moves the row only while m_Updating is set.
                if (m_Dialog && !m_Updating)
                    m_Dialog->SelectionChanged(id);
            });
            w = list;
            break;
        }
        case ORDUNE_DLG_PICTURE:
            w = new CPictureBox(item.cx, item.cy, this);
            break;
        case ORDUNE_DLG_PROGRESS: {
            auto* bar = new QProgressBar(this);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
        default:
            // An item of unknown kind gets no widget, no id mapping and no place in m_Placed.
            continue;
        }
        w->setGeometry(r);
        if (item.kind == ORDUNE_DLG_GROUP)
            w->lower();
        // Static labels share one id and are not mapped; a later control with an id already mapped
        // replaces the earlier one in m_Widgets.
        if (id != ORDUNE_ID_STATIC) {
            w->setObjectName(QStringLiteral("control%1").arg(id));
            m_Widgets[id] = w;
        }
        // Every placed widget, labels included, is kept with its template item for resizeEvent.
        m_Placed.push_back({w, item});
    }
    QRect size = UnitsToPixels(0, 0, m_Template.width, m_Template.height);
    m_BaseSize = size.size();
    if (m_Template.style & ORDUNE_STYLE_RESIZABLE) {
        resize(m_BaseSize);
        // A resizable window starts at the template size and may shrink to half of it.
        setMinimumSize(m_BaseSize / 2);
    } else {
        setFixedSize(m_BaseSize);
    }
    // Fills every mapped widget from its control state once all are built.
    for (auto& [id, widget] : m_Widgets)
        Refresh(id, widget);
}

QWidget* CQtDialogWindow::ControlWidget(unsigned id) const
{
    auto it = m_Widgets.find(id);
    return it == m_Widgets.end() ? nullptr : it->second;
}

void CQtDialogWindow::Refresh(unsigned id, QWidget* w)
{
    if (!m_Dialog)
        return;
    const CControlState* state = m_Dialog->FindControl(id);
    if (!state)
        return;
    // A counter rather than a flag, so nested Refresh calls leave it set until the outermost ends;
    // the widget signals fired by the setters below are then not stored or passed to the dialog.
    ++m_Updating;
    w->setEnabled(state->enabled);
    w->setVisible(state->visible);
    QString text = ToWidgetText(state->text);
    // Long work changes notices and bars far more often than a screen
    // shows them. While it serves the window (it pumped within a frame)
    // a change is drawn at its next pump, with everything else; otherwise
    // at once, since the work may not pump again for a while.
    auto paintNow = [] { return Host().PumpDue(); };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A label showing a picture (an icon) keeps it; only text labels take the state's text.
        if (label->pixmap().isNull() && label->text() != text) {
            label->setText(text);
            if (label->isVisible() && paintNow())
                label->repaint();
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // An unchanged text is not set again, so the cursor in an edit the operator is using stays
        // where it is.
        if (edit->text() != text)
            edit->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStringList items;
        for (const std::string& entry : state->items)
            items << Q(entry);
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        // The combo's list is rebuilt only when its entries differ; the selection and edit text
        // are applied every time.
        if (items != current) {
            combo->clear();
            combo->addItems(items);
        }
        // A selection of -1 leaves the combo with no current entry.
        combo->setCurrentIndex(state->selection);
        if (combo->isEditable() && combo->currentText() != text)
            combo->setEditText(text);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        QStringList items;
        for (const std::string& entry : state->items)
            items << Q(entry);
        // A list box is always rebuilt, then its row set from the state.
        list->clear();
        list->addItems(items);
        list->setCurrentRow(state->selection);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Push, check and radio buttons all take their text from the state on each refresh.
        button->setText(text);
        if (button->isCheckable())
            button->setChecked(state->check != 0);
        else
            button->setDown(state->check != 0);  // a push button's state: drawn pushed
    } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        // A long run sets its bars every few hundred records, mostly to
        // where they stand. The bar draws itself again at once when it moves
        // by a step that shows; a bar drawn on every setting would take the
        // calculation's window several times the calculation's own time.
        bar->setRange(state->rangeMin, std::max(state->rangeMin, state->rangeMax));
        // The position is clamped into the bar's range: range 0 to 100 with position 140 shows
        // 100; a maximum below the minimum collapses the range to the minimum.
        const int value = std::clamp(state->position, bar->minimum(), bar->maximum());
        // A value already shown is set at once, as is any value when a pump is due.
        if (value == bar->value() || paintNow()) {
            bar->setValue(value);
        } else {
            // The bar would draw itself at once; enabled again, it is drawn
            // at the next pump.
            bar->setUpdatesEnabled(false);
            bar->setValue(value);
            bar->setUpdatesEnabled(true);
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* picture = dynamic_cast<CPictureBox*>(w)) {
        picture->SetPolyline(state->polyline);
    }
    --m_Updating;
}

void CQtDialogWindow::Store(unsigned id)
{
    // Changes made by Refresh are not echoed back into the states; nor is anything stored once the
    // dialog has ended.
    if (m_Updating || !m_Dialog)
        return;
    QWidget* w = ControlWidget(id);
    if (!w)
        return;
    // Control gives the state to write, where Refresh's FindControl only looks one up.
    CControlState& state = m_Dialog->Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        state.text = edit->text().toStdString();
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
        state.text = FromMultiline(edit->toPlainText());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A combo stores both its index and its text, so typed text that matches no entry is kept
        // with index -1.
        state.selection = combo->currentIndex();
        state.text = combo->currentText().toStdString();
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        state.selection = list->currentRow();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Push buttons store their checked state too, which for a plain push button is 0.
        state.check = button->isChecked() ? 1 : 0;
    }
}

namespace {

// The keys a dialog may act on, as their virtual-key codes: the paging
// and arrow keys.
unsigned VirtualKey(int qtKey)
{
    const unsigned key = VirtualKeyOf(qtKey, false);
    const bool paging = key == VK_PRIOR || key == VK_NEXT;
    const bool arrow = key >= VK_LEFT && key <= VK_DOWN;
    return paging || arrow ? key : 0;
}

}  // namespace

void CQtDialogWindow::keyPressEvent(QKeyEvent* event)
{
    // The dialog sees the paging and arrow keys first; the key then still goes on to the Enter
    // check and Qt's own handling.
    if (unsigned key = VirtualKey(event->key()); key && m_Dialog)
        m_Dialog->OnKeyDown(key);
    // Enter presses the default button; a window without one takes it as
    // its OK command (the position window stops the machine on it).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad flag is ignored, so Enter on the keypad counts as plain Enter.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (enter && plain && !HasDefaultButton()) {
        accept();
        return;
    }
    // Otherwise QDialog handles the key: Enter presses the default button and Escape calls reject.
    QDialog::keyPressEvent(event);
}

bool CQtDialogWindow::HasDefaultButton() const
{
    // A hidden default button does not count, so Enter becomes OK in a window whose default is
    // hidden.
    for (const QPushButton* button : findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisible())
            return true;
    return false;
}

bool CQtDialogWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn;
    if ((in || event->type() == QEvent::FocusOut) && m_Dialog && !m_Updating) {
        // The widget is found by a linear search of the id map; a widget with no id reports
        // nothing.
        for (auto& [id, widget] : m_Widgets)
            if (widget == watched) {
                if (in)
                    m_Dialog->SetFocus(id);
                else
                    m_Dialog->KillFocus(id);
                break;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void CQtDialogWindow::ControlChanged(unsigned id)
{
    QWidget* w = ControlWidget(id);
    if (!w)
        return;
    // A hidden window only notes the id; showEvent refreshes it later.
    if (!isVisible())
        m_Stale.insert(id);
    else
        Refresh(id, w);
}

void CQtDialogWindow::showEvent(QShowEvent* event)
{
    std::set<unsigned> stale;
    // Swapping empties m_Stale before the refreshes, so each stale control is refreshed once and
    // ids marked during the loop are kept for the next show.
    stale.swap(m_Stale);
    for (unsigned id : stale)
        if (QWidget* w = ControlWidget(id))
            Refresh(id, w);
    QDialog::showEvent(event);
}

void CQtDialogWindow::DialogShown(bool shown)
{
    // Shown again, a window comes back where it was hidden (where the
    // operator may have dragged it), not centred anew over its owner.
    if (!shown && isVisible())
        m_HiddenAt = pos();
    else if (shown && !isVisible() && m_HiddenAt)
        move(*m_HiddenAt);
    // setVisible makes Qt send showEvent, which brings stale controls up to date before the window
    // is seen.
    setVisible(shown);
    if (shown) {
        // Raised and painted at once, so the window appears even while the caller does long work
        // without pumping.
        raise();
        repaint();
    }
}

void CQtDialogWindow::CaptionChanged()
{
    if (m_Dialog)
        setWindowTitle(Q(m_Dialog->Caption()));
}

void CQtDialogWindow::DialogEnded()
{
    CDialog* dialog = m_Dialog;
    // m_Dialog is cleared first, so signals fired while the window hides or closes reach no
    // dialog.
    m_Dialog = nullptr;
    if (dialog && dialog->View() == this)
        dialog->SetView(nullptr);
    if (m_Modal) {
        // A modal window ends its exec loop with the dialog's result.
        QDialog::done(dialog ? dialog->Result() : IDCANCEL);
    } else {
        hide();
        // A modeless window deletes itself once control returns to the event loop, not while its
        // own code is still running.
        deleteLater();
    }
}

void CQtDialogWindow::WindowMoved()
{
    if (!m_Dialog)
        return;
    QRect offset = UnitsToPixels(m_Dialog->WindowOffsetX(), m_Dialog->WindowOffsetY(), 0, 0);
    // The base place is worked out once, centred over the owner; later moves only add the dialog's
    // offset. With the owner's centre at (500, 400) and the window's at (150, 100) the base is
    // (350, 300); an offset of 8 by 8 units with a 7 by 16 base adds (14, 16), giving (364, 316).
    if (m_PlacedAt.isNull()) {
        QWidget* owner = parentWidget();
        m_PlacedAt = owner ? owner->geometry().center() - rect().center() : QPoint(0, 0);
    }
    move(m_PlacedAt + offset.topLeft());
}

void CQtDialogWindow::accept()
{
    // Enter does not close the window itself; the dialog's OK command ends it through DialogEnded
    // if it chooses.
    if (m_Dialog)
        m_Dialog->PressButton(IDOK);
}

void CQtDialogWindow::reject()
{
    if (m_Dialog)
        m_Dialog->PressButton(IDCANCEL);
}

void CQtDialogWindow::closeEvent(QCloseEvent* event)
{
    // The dialog decides: its Cancel ends it, or not (the progress window).
    event->ignore();
    // Closing the window is left to DialogEnded; a dialog that ignores Cancel, like the progress
    // window, stays open.
    if (m_Dialog)
        m_Dialog->PressButton(IDCANCEL);
}

void CQtDialogWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before Build has set the base size there is nothing to stretch from.
    if (m_BaseSize.isEmpty())
        return;
    // Stretching controls keep their right and bottom margins.
    QSize grow = size() - m_BaseSize;
    for (const Placed& p : m_Placed)
        if (p.item.style & ORDUNE_STYLE_STRETCH) {
            QRect r = UnitsToPixels(p.item.x, p.item.y, p.item.cx, p.item.cy);
            // Each control stays at its template place; only its size changes, and never below 20
            // by 20 pixels when the window shrinks.
            r.setSize((r.size() + grow).expandedTo(QSize(20, 20)));
            p.widget->setGeometry(r);
        }
}
