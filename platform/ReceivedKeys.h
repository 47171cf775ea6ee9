#pragma once

#include <QObject>
#include <QSet>

// Keycodes whose press the application has handled and whose release it has not yet: the key
// state in step with the program's own input, as against the server's state at this moment,
// which may already show keys whose events the program has not handled. It watches every key
// event of the application it is created in; keys held when the application loses the activation
// or one of its windows is blocked by a modal one count as up, as their releases may never come.
class ReceivedKeys final : public QObject {
public:
    ReceivedKeys();

    [[nodiscard]] bool isDown(int keycode) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSet<int> m_down;
};
