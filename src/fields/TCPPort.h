#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class QLineEdit;
class Stepper;

// The TCP port control: a short right-aligned field with a stepper beside it.
//
// The port belongs to the caller; the control edits it through port(),
// setPort() and the portEdited() signal:
// - a keystroke that would leave anything but an empty text or a port from 1
//   to 65535 is undone at once (the last accepted text comes back); each
//   accepted text writes its port at once;
// - Return, leaving the field (one event-loop turn later; at once when its
//   window or form goes, FocusOutCommitFilter) and disabling the control
//   commit: an empty field takes the default port, and the text is rewritten
//   in plain decimal ("080" becomes "80");
// - the stepper, or Up and Down in the field, adds or takes one within 1 to
//   65535 and rewrites the text.
// setPort() reports a change made elsewhere: the next step starts from it,
// but the text stays as it is until the next commit or step.
class TCPPort final : public QWidget {
    Q_OBJECT

public:
    static constexpr std::uint16_t minPort = 1;
    static constexpr std::uint16_t maxPort = 65535;

    TCPPort(std::uint16_t port, std::uint16_t defaultPort, QWidget* parent = nullptr);
    ~TCPPort() override;

    // Reads a port as the field takes it: ASCII digits only, 1 to 65535.
    static std::optional<std::uint16_t> parse(QStringView text);
    // A port as the field shows it: plain decimal, no grouping.
    static QString display(std::uint16_t port);

    std::uint16_t port() const { return m_port; }
    void setPort(std::uint16_t port);
    std::uint16_t defaultPort() const { return m_defaultPort; }
    QString lastValidText() const { return m_lastValidText; }

    QLineEdit* field() const { return m_field; }
    Stepper* stepper() const { return m_stepper; }

signals:
    // The control wrote a port: typed, committed or stepped.
    void portEdited(std::uint16_t port);

protected:
    void changeEvent(QEvent* event) override;

private:
    void validateEdit(const QString& text);
    void commit();
    void increment();
    void decrement();
    void syncText();
    void writePort(std::uint16_t port);
    // Sets the text without checking it again as an edit.
    void replaceText(const QString& text, int cursor);

    std::uint16_t m_port;
    std::uint16_t m_defaultPort;
    QString m_lastValidText;
    bool m_rewriting = false;
    QLineEdit* m_field;
    Stepper* m_stepper;
};
