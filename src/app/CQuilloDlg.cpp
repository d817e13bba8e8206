#include "app/CQuilloDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <filesystem>

#include "app/FixedPaths.h"
#include "app/PathMap.h"
#include "app/StartupOptions.h"
#include "app/TaskBar.h"
#include "controls/PostedMessage.h"
#include "controls/TimerTable.h"
#include "resources/ResourcePaths.h"

namespace velmora {
namespace {

const QColor kBackground(89, 89, 89);

std::string DefaultSettingsPath() {
    return ChooseSettingsPath({});
}

}  // namespace

CQuilloDlg::CQuilloDlg(DialogConfig config, QWidget* parent)
    : QDialog(parent), m_Config(std::move(config)), m_SettingsPath(m_Config.settingsPath) {
    m_Timers = new TimerTable(this, [this](int id) { OnTimer(id); });
    OnInitDialog();
}

CQuilloDlg::~CQuilloDlg() {
    // Whatever the settings said, the task bar is back once the program ends.
    TaskBar::Show(true);
    CloseConnection();
}

void CQuilloDlg::OnInitDialog() {
    std::error_code ignored;
    std::filesystem::create_directories(PathMap::ToNative(paths::kPanelImageDir), ignored);

    LoadSettings(m_SettingsPath);

    setWindowTitle(QString::fromLatin1(kTitle));
    setWindowIcon(QIcon(QString::fromLatin1(resources::kAppIcon)));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    ApplyWindowFrame();
    TaskBar::Show(!m_Settings.m_HideTaskBar);
    ApplyWindowRect();
    if (m_Settings.m_StartFullScreen) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }

    // Enter and Escape never reach the window or anything in it.
    qApp->installEventFilter(this);

    CreatePanelControl();
    StartTimers();
    CreateVideoDialog();
}

void CQuilloDlg::ApplyWindowFrame() {
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    if (!m_Settings.m_ShowTopBar) {
        flags = Qt::Window | Qt::FramelessWindowHint;
    }
    if (m_Settings.m_AlwaysOnTop) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    setWindowFlags(flags);
}

void CQuilloDlg::ApplyWindowRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen != nullptr ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const WindowRect desktop{desk.left(), desk.top(), desk.right() + 1, desk.bottom() + 1};
    m_Settings.m_WindowRect = ResolveStartRect(m_Settings.m_WindowRect, desktop);
    const WindowRect& r = m_Settings.m_WindowRect;
    move(r.left, r.top);
    resize(std::max(r.Width(), 1), std::max(r.Height(), 1));
}

bool CQuilloDlg::LoadSettings(const std::string& path) {
    if (!LoadSettingsFile(PathMap::ToNative(path), m_Settings)) {
        return false;
    }
    OpenConnection(m_Config.discoveryPort, 2000);
    return true;
}

bool CQuilloDlg::SaveSettings(const std::string& path) const {
    return SaveSettingsFile(PathMap::ToNative(path), m_Settings);
}

void CQuilloDlg::OnOk() {
    done(QDialog::Accepted);
    SaveSettings(DefaultSettingsPath());
}

void CQuilloDlg::OnCancel() {
    CloseConnection();
    QThread::msleep(100);
    m_Closing = true;
    done(QDialog::Rejected);
}

void CQuilloDlg::OnSave() {
    SaveSettings(m_SettingsPath);
}

void CQuilloDlg::OnSaveAs() {
    const QString chosen = QFileDialog::getSaveFileName(
        this, QString(), QString::fromStdString(PathMap::ToNative(m_SettingsPath)),
        QStringLiteral("Panel settings (*.vlx);;All files (*)"));
    if (chosen.isEmpty()) {
        return;
    }
    std::string path = chosen.toStdString();
    if (!std::filesystem::path(path).has_extension()) {
        path += ".vlx";
    }
    m_SettingsPath = path;
    SaveSettings(m_SettingsPath);
}

bool CQuilloDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool swallowed = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                               key->key() == Qt::Key_Escape;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (swallowed && widget != nullptr && widget->window() == this) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CQuilloDlg::closeEvent(QCloseEvent* event) {
    // The window's close button is the Cancel command.
    if (!m_Closing) {
        event->ignore();
        OnCancel();
        return;
    }
    QDialog::closeEvent(event);
}

void CQuilloDlg::customEvent(QEvent* event) {
    if (AsPostedMessage(event) != nullptr) {
        return;
    }
    QDialog::customEvent(event);
}

void CQuilloDlg::OnTimer(int /*id*/) {}

void CQuilloDlg::OpenConnection(int /*port*/, int /*keepAlivePeriodMs*/) {}
void CQuilloDlg::CloseConnection() {}
void CQuilloDlg::CreatePanelControl() {}
void CQuilloDlg::StartTimers() {}
void CQuilloDlg::CreateVideoDialog() {}

}  // namespace velmora
