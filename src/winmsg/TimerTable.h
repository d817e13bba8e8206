#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace velmora::winmsg {

// The numbered timers of one window. Setting a timer that runs restarts it with the new period,
// as window timers do; every tick calls the window's handler with the timer's id. Calls from
// other threads are carried out on the owner's thread.
class TimerTable : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(int id)>;

    explicit TimerTable(QObject* owner, Handler handler);
    ~TimerTable() override;

    // Periods below 10 ms run at 10 ms, so a period of 0 means "at the next pass".
    void SetTimer(int id, int periodMs);
    void KillTimer(int id);
    bool IsRunning(int id) const;
    int Period(int id) const;  // -1 when not running

    // Runs the handler for `id` now, as a tick would (tests drive timers with it).
    void Fire(int id);

private:
    void SetTimerHere(int id, int periodMs);
    void KillTimerHere(int id);

    Handler m_Handler;
    std::map<int, std::unique_ptr<QTimer>> m_Timers;
};

}  // namespace velmora::winmsg
