#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QTimer;

namespace velmora::draw {

// The label that follows the pointer while the operator drags "Save" onto a picture slot. It
// watches the pointer by polling, and tells the window it was started for and the window under
// the pointer by posting WM_DRAG_NOTIFY: kDragMoving while it moves, kDragDropped when the button
// comes up after a drag.
//
// The polling is a 20 ms timer on the window thread, not a worker thread: only the window
// thread may touch the label and ask which window lies under the pointer, and a timer there
// needs no hand-over at all.
class CDragDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollMs = 20;
    static constexpr int kSize = 300;
    // A begun drag that stands still is announced again every this many polls.
    static constexpr int kStillPolls = 4;
    // Movement ignored before a drag begins: at most 3 pixels across and under 4 down.
    static constexpr int kSlopX = 3;
    static constexpr int kSlopY = 4;
    // How long the caption stays after the drop.
    static constexpr int kClearDelayMs = 200;

    struct Pointer {
        QPoint global;
        bool leftDown = false;
    };
    using PointerQuery = std::function<Pointer()>;
    // The top-level window under a point of the screen, or null.
    using WindowAt = std::function<QWidget*(const QPoint& global)>;

    // A window of its own, owned by `parent`, whose font it takes.
    explicit CDragDlg(QWidget* parent);
    ~CDragDlg() override;

    // Begins watching the pointer for a drag of `caption` started for `source`.
    void Start(const QString& caption, QWidget* source);
    bool Watching() const;
    bool Begun() const { return m_Begun; }
    int Moves() const { return m_Moves; }
    const QString& Caption() const { return m_Caption; }
    // Where the pointer was at the last poll (the drop point after a drop).
    QPoint PointerAt() const { return m_Last; }

    // One poll, as the timer runs it (tests drive it).
    void Poll();

    void SetPointerQuery(PointerQuery query) { m_Query = std::move(query); }
    void SetWindowAt(WindowAt windowAt) { m_WindowAt = std::move(windowAt); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Announce(int code);

    QTimer* m_PollTimer = nullptr;
    QTimer* m_ClearTimer = nullptr;
    PointerQuery m_Query;
    WindowAt m_WindowAt;
    QPointer<QWidget> m_Source;
    QString m_Caption;
    QPoint m_Start;
    QPoint m_Last;
    bool m_Begun = false;
    int m_Moves = 0;
    int m_Still = 0;
};

}  // namespace velmora::draw
