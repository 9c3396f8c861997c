#include "framework/detail/display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/detail/qt_text.h"

namespace tamberlo::framework::detail {

namespace {

// Tried in this order when the user chose none.
constexpr char kDefaultPlatforms[] = "xcb;wayland";

std::string CheckX11Display() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "DISPLAY is not set";
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  const int error = xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (error != 0) return std::string("cannot connect to X display \"") + display + "\"";
  return {};
}

// True when a compositor accepts a connection on the Unix socket at `path`,
// as libwayland would connect to it. A socket left behind by a compositor
// that is gone refuses.
bool SocketAnswers(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool connected =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

std::string CheckWaylandDisplay() {
  // A compositor that started us may hand over a connected socket instead.
  if (const char* socket = std::getenv("WAYLAND_SOCKET"); socket != nullptr && *socket != '\0') {
    return {};
  }
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const bool named = name != nullptr && *name != '\0';
  const std::string display = named ? name : "wayland-0";
  std::string path = display;
  if (!display.starts_with('/')) {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || *runtimeDir == '\0') {
      return named ? "XDG_RUNTIME_DIR is not set" : "WAYLAND_DISPLAY is not set";
    }
    path = std::string(runtimeDir) + "/" + display;
  }
  if (SocketAnswers(path)) return {};
  if (!named) return "WAYLAND_DISPLAY is not set";
  return "cannot connect to Wayland display \"" + display + "\"";
}

// The folders Qt looks in for platform plugins: QT_QPA_PLATFORM_PLUGIN_PATH
// first, then "platforms" under each library path (QT_PLUGIN_PATH and Qt's
// own plugin folder).
QStringList PlatformPluginFolders() {
  QStringList folders;
  const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (!chosen.isEmpty()) folders.append(chosen);
  for (const QString& path : QCoreApplication::libraryPaths()) {
    folders.append(path + QStringLiteral("/platforms"));
  }
  return folders;
}

// Whether a platform plugin for `key` ("xcb", "wayland") is installed. Qt
// keeps each plugin's keys in its metadata, which is read without loading it.
bool HasPlatformPlugin(std::string_view key) {
  const QString wanted = ToQString(key);
  for (const QString& folder : PlatformPluginFolders()) {
    const QDir dir(folder);
    for (const QString& file : dir.entryList(QDir::Files)) {
      const QPluginLoader loader(dir.filePath(file));
      const QJsonArray keys =
          loader.metaData().value(QStringLiteral("MetaData")).toObject().value("Keys").toArray();
      for (const auto& entry : keys) {
        if (entry.toString().compare(wanted, Qt::CaseInsensitive) == 0) return true;
      }
    }
  }
  return false;
}

std::string PluginMissing(std::string_view key) {
  std::string reason = "Qt's \"" + std::string(key) + "\" platform plugin is not installed";
  if (key.starts_with("wayland")) reason += " (Debian package qt6-wayland)";
  return reason;
}

// Why `key`'s platform cannot start; empty when it can, nullopt when it is
// not one with a display to check (offscreen, vnc): Qt alone can tell.
std::optional<std::string> PlatformProblem(std::string_view key) {
  std::string reason;
  if (key == "xcb") {
    reason = CheckX11Display();
  } else if (key.starts_with("wayland")) {
    reason = CheckWaylandDisplay();
  } else {
    return std::nullopt;
  }
  if (reason.empty() && !HasPlatformPlugin(key)) reason = PluginMissing(key);
  return reason;
}

const char* g_programName = "";
QtMessageHandler g_previousHandler = nullptr;

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  g_previousHandler(type, context, message);
  if (type != QtFatalMsg) return;
  const char* platforms = std::getenv("QT_QPA_PLATFORM");
  std::fprintf(stderr, "%s: cannot open the display: no Qt platform plugin could start (%s)\n",
               g_programName, platforms != nullptr ? platforms : "");
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::string PrepareDisplay() {
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  const bool userChoice = chosen != nullptr && *chosen != '\0';
  const std::string platforms = userChoice ? chosen : kDefaultPlatforms;
  std::vector<std::string> reasons;
  std::string_view rest = platforms;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (entry.empty()) continue;
    const std::string_view key = entry.substr(0, entry.find(':'));  // "xcb:option" names xcb
    const std::optional<std::string> problem = PlatformProblem(key);
    if (!problem || problem->empty()) {
      if (!userChoice) setenv("QT_QPA_PLATFORM", std::string(entry).c_str(), 1);
      return {};
    }
    if (std::find(reasons.begin(), reasons.end(), *problem) == reasons.end()) {
      reasons.push_back(*problem);
    }
  }
  std::string joined;
  for (const std::string& reason : reasons) {
    joined += joined.empty() ? reason : "; " + reason;
  }
  return joined.empty() ? "QT_QPA_PLATFORM names no platform" : joined;
}

PlatformStartGuard::PlatformStartGuard(const char* programName) {
  g_programName = programName;
  g_previousHandler = qInstallMessageHandler(EndOnFatal);
}

PlatformStartGuard::~PlatformStartGuard() { qInstallMessageHandler(g_previousHandler); }

}  // namespace tamberlo::framework::detail
