#include "app/CQuilloDlg.h"
#include "schedule/CDoPushTimeSchedule.h"

namespace velmora {

// Asked on the connection's thread (a 158 that ends a drag is taken only while the window is
// there), so it reads a flag the window thread sets once the window exists.
bool CQuilloDlg::SchedulerWindowExists() const {
    return m_SchedulerExists.load();
}

// Timer 6: the schedule the server sent, shown over the main window. The window is made by the
// first schedule and kept for the run; each schedule replaces the one it shows, cancelling a
// drag in progress.
void CQuilloDlg::ShowScheduler() {
    if (m_Scheduler == nullptr) {
        m_Scheduler = new schedule::CDoPushTimeSchedule(this);
        m_SchedulerExists.store(true);
    }
    m_Scheduler->SetChannel(m_Connection.get());
    m_Scheduler->SetFreshness(
        [commands = m_Commands.get()] { return commands->ScheduleGeneration(); });
    ScheduleState state = m_Commands->Schedule();
    m_Scheduler->SetSchedule(std::move(state.rows), state.complete, state.generation);
    m_Scheduler->setGeometry(rect());
    m_Scheduler->show();
    m_Scheduler->raise();
}

}  // namespace velmora
