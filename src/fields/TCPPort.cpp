/*
 * Combines a line edit and a Stepper into a port editor whose number lives in m_port. validateEdit
 * checks each change to the text: a readable text writes the port at once, and a refused one rolls
 * back to m_lastValidText. Return, focus loss and disabling go through commit, which writes the
 * default port for an empty text. commit and the steps end in syncText, which shows the port in
 * plain form. replaceText raises m_rewriting so that its own setText is not taken as typing.
 */
#include "fields/TCPPort.h"

#include "fields/AccessibleValue.h"
#include "fields/FocusOutCommitFilter.h"
#include "fields/IntegerText.h"
#include "fields/Stepper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

constexpr int fieldWidth = 70;
constexpr int spacing = 4;

} // namespace

TCPPort::TCPPort(std::uint16_t port, std::uint16_t defaultPort, QWidget* parent)
    : QWidget(parent)
    , m_port(port)
    , m_defaultPort(defaultPort)
    , m_lastValidText(display(port))
    , m_field(new QLineEdit(this))
    , m_stepper(new Stepper(tr("TCP Port"), this)) {
    // Marked before the first text, so that screen readers get our interface.
    AccessibleValue::setValue(m_field, m_port);
    m_field->setAccessibleName(tr("TCP Port"));
    m_field->setAccessibleDescription(
        tr("TCP port number on which endpoint is listening for connections"));
    m_field->setPlaceholderText(tr("TCP Port"));
    m_field->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_field->setFixedWidth(fieldWidth);
    // The text changed signal is not connected yet, so this first text is not passed through
    // validateEdit.
    m_field->setText(m_lastValidText);
    m_stepper->setFixedHeight(m_field->sizeHint().height());
    // Giving focus to the widget puts it into the field.
    setFocusProxy(m_field);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(m_field, 0, Qt::AlignVCenter);
    layout->addWidget(m_stepper, 0, Qt::AlignVCenter);

    connect(m_field, &QLineEdit::textChanged, this, &TCPPort::validateEdit);
    connect(m_field, &QLineEdit::returnPressed, this, &TCPPort::commit);
    // After the event that took the focus has been handled.
    connect(new FocusOutCommitFilter(m_field, FocusOutCommitFilter::Timing::afterEvent),
            &FocusOutCommitFilter::left, this, &TCPPort::commit);
    m_stepper->stepWithArrowKeysOf(m_field);
    connect(m_stepper, &Stepper::incrementRequested, this, &TCPPort::increment);
    connect(m_stepper, &Stepper::decrementRequested, this, &TCPPort::decrement);
}

std::optional<std::uint16_t> TCPPort::parse(QStringView text) {
    const auto number = IntegerText::parseUnsigned(text, 10, maxPort);
    if (!number || *number < minPort) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*number);
}

QString TCPPort::display(std::uint16_t port) {
    return QString::number(port);
}

void TCPPort::setPort(std::uint16_t port) {
    // Writes without emitting: this is how the caller reports a port. writePort adds portEdited
    // for changes the user makes.
    m_port = port;
    AccessibleValue::setValue(m_field, m_port);
}

void TCPPort::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Text typed before the widget was disabled is taken here, just as it would be on focus loss.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        commit();
    }
}

void TCPPort::validateEdit(const QString& text) {
    if (m_rewriting || text.isEmpty()) {
        // An emptied field is left alone, so that the user can type anew.
        return;
    }
    if (const auto port = parse(text)) {
        m_lastValidText = text;
        writePort(*port);
        return;
    }
    // Back to the last accepted text, the cursor where it was before the
    // refused keystroke.
    const int refused = int(text.size() - m_lastValidText.size());
    // For example, with "502" accepted, typing "x" after the 5 gives "5x02" with the cursor at 2;
    // refused is 1, so "502" is restored with the cursor at 1.
    replaceText(m_lastValidText, m_field->cursorPosition() - refused);
}

void TCPPort::commit() {
    const QString text = m_field->text();
    // An emptied field takes the default port.
    if (text.isEmpty()) {
        writePort(m_defaultPort);
    } else if (const auto port = parse(text)) {
        writePort(*port);
    }
    // Shows the plain form ("080" becomes "80") with the cursor at the end, even when the port did
    // not change.
    syncText();
}

void TCPPort::increment() {
    // At maxPort the step only resyncs the text, so the value does not wrap round.
    if (m_port < maxPort) {
        writePort(static_cast<std::uint16_t>(m_port + 1));
    }
    syncText();
}

void TCPPort::decrement() {
    if (m_port > minPort) {
        writePort(static_cast<std::uint16_t>(m_port - 1));
    }
    syncText();
}

void TCPPort::syncText() {
    m_lastValidText = display(m_port);
    replaceText(m_lastValidText, int(m_lastValidText.size()));
}

void TCPPort::writePort(std::uint16_t port) {
    // A commit or step that leaves the port as it is emits nothing.
    if (port == m_port) {
        return;
    }
    setPort(port);
    emit portEdited(port);
}

void TCPPort::replaceText(const QString& text, int cursor) {
    // QScopedValueRollback restores the previous flag on return, so validateEdit ignores only the
    // text change caused by this setText.
    const QScopedValueRollback rewriting(m_rewriting, true);
    m_field->setText(text);
    // The clamp is needed because the cursor worked out in validateEdit can fall outside the
    // restored text.
    m_field->setCursorPosition(std::clamp(cursor, 0, int(text.size())));
}

TCPPort::~TCPPort() {
    FocusOutCommitFilter::release(m_field);
}
