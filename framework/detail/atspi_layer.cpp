#include "framework/detail/atspi_layer.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <optional>

#include "framework/detail/accessibility.h"

namespace tamberlo::framework::detail {

// A rectangle as AT-SPI sends it: (iiii).
struct DeviceRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

QDBusArgument& operator<<(QDBusArgument& argument, const DeviceRect& rect) {
  argument.beginStructure();
  argument << rect.x << rect.y << rect.width << rect.height;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DeviceRect& rect) {
  argument.beginStructure();
  argument >> rect.x >> rect.y >> rect.width >> rect.height;
  argument.endStructure();
  return argument;
}

}  // namespace tamberlo::framework::detail

Q_DECLARE_METATYPE(tamberlo::framework::detail::DeviceRect)

namespace tamberlo::framework::detail {

namespace {

// Where Qt's Linux accessibility code keeps its AT-SPI objects: the name of
// its connection to the accessibility bus, and the path under which every
// accessible object is ".../<QAccessible::Id>".
constexpr char kConnectionName[] = "a11y";
constexpr char kObjectsPath[] = "/org/a11y/atspi/accessible";

// AT-SPI's coordinate types.
constexpr unsigned kScreenCoordinates = 0;
constexpr unsigned kWindowCoordinates = 1;
constexpr unsigned kParentCoordinates = 2;

QAccessibleInterface* InterfaceAt(const QString& path) {
  const QString prefix = QLatin1String(kObjectsPath) + QLatin1Char('/');
  if (!path.startsWith(prefix)) return nullptr;
  bool isNumber = false;
  const QAccessible::Id id = path.mid(prefix.size()).toUInt(&isNumber);
  if (!isNumber) return nullptr;
  QAccessibleInterface* object = QAccessible::accessibleInterface(id);
  return object != nullptr && object->isValid() && object->object() != nullptr ? object : nullptr;
}

bool Is(const QDBusMessage& message, const char* interface, const char* member) {
  return message.type() == QDBusMessage::MethodCallMessage &&
         message.interface() == QLatin1String(interface) &&
         message.member() == QLatin1String(member);
}

#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
bool AsksForAccessibleId(const QDBusMessage& message) {
  if (!Is(message, "org.freedesktop.DBus.Properties", "Get")) return false;
  const QList<QVariant> arguments = message.arguments();
  return arguments.size() == 2 &&
         arguments[0].toString() == QLatin1String("org.a11y.atspi.Accessible") &&
         arguments[1].toString() == QLatin1String("AccessibleId");
}
#endif

// How a window's device-independent coordinates become X11's device pixels:
// about the origin of its screen, which both share.
struct Scaling {
  qreal factor = 1;
  QPoint origin;

  int Scaled(int length) const { return static_cast<int>(std::lround(length * factor)); }
  QPoint ToDevice(QPoint point) const {
    const QPoint offset = point - origin;
    return origin + QPoint(Scaled(offset.x()), Scaled(offset.y()));
  }
  QPoint FromDevice(QPoint point) const {
    const QPoint offset = point - origin;
    return origin + QPoint(static_cast<int>(std::floor(offset.x() / factor)),
                           static_cast<int>(std::floor(offset.y() / factor)));
  }
};

// Nothing when Qt's own figures are right: not on X11 (a Wayland client
// knows no screen coordinates, and its window ones are the compositor's
// logical pixels), or not scaled.
std::optional<Scaling> ScalingOf(QAccessibleInterface& object) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  const QWindow* window = object.window();
  if (window == nullptr) return std::nullopt;
  const qreal factor = window->devicePixelRatio();
  if (factor <= 0 || std::abs(factor - 1) < 0.001) return std::nullopt;
  const QScreen* screen = window->screen();
  return Scaling{factor, screen != nullptr ? screen->geometry().topLeft() : QPoint()};
}

// The window an object's window coordinates count from, as Qt's bridge
// finds it: the nearest dialog or window above it, or the top of its tree.
QAccessibleInterface* WindowOf(QAccessibleInterface* object) {
  while (object != nullptr) {
    const QAccessible::Role role = object->role();
    QAccessibleInterface* parent = object->parent();
    if (role == QAccessible::Dialog || role == QAccessible::Window ||
        role == QAccessible::AlertMessage || parent == nullptr ||
        parent->role() == QAccessible::Application) {
      return object;
    }
    object = parent;
  }
  return nullptr;
}

// Where `coordinates` count from, in device-independent screen coordinates;
// nothing for screen coordinates themselves.
std::optional<QPoint> ReferenceOf(QAccessibleInterface& object, unsigned coordinates) {
  QAccessibleInterface* reference = nullptr;
  if (coordinates == kWindowCoordinates) reference = WindowOf(&object);
  if (coordinates == kParentCoordinates) reference = object.parent();
  if (reference == nullptr || reference->role() == QAccessible::Application) return std::nullopt;
  return reference->rect().topLeft();
}

DeviceRect ToDevice(QAccessibleInterface& object, const QRect& rect, unsigned coordinates,
                    const Scaling& scaling) {
  const QSize size(scaling.Scaled(rect.width()), scaling.Scaled(rect.height()));
  if (const std::optional<QPoint> reference = ReferenceOf(object, coordinates)) {
    const QPoint offset = rect.topLeft() - *reference;
    return {scaling.Scaled(offset.x()), scaling.Scaled(offset.y()), size.width(), size.height()};
  }
  const QPoint corner = scaling.ToDevice(rect.topLeft());
  return {corner.x(), corner.y(), size.width(), size.height()};
}

// Screen points are converted about the screen's origin; window and parent
// ones are offsets, only scaled.
QPoint FromDevice(QPoint point, unsigned coordinates, const Scaling& scaling) {
  if (coordinates == kScreenCoordinates) return scaling.FromDevice(point);
  return {static_cast<int>(std::floor(point.x() / scaling.factor)),
          static_cast<int>(std::floor(point.y() / scaling.factor))};
}

// The extents of characters [start, end) of a text, as Qt's bridge joins them.
QRect RangeRect(QAccessibleTextInterface& text, int start, int end) {
  QRect rect;
  for (int offset = start; offset < end; ++offset) rect |= text.characterRect(offset);
  return rect;
}

QList<QVariant> Ints(const DeviceRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// The answer on a scaled X11 desktop, or nothing to leave the message to Qt.
std::optional<QDBusMessage> ScaledAnswer(const QDBusMessage& message) {
  QAccessibleInterface* object = InterfaceAt(message.path());
  if (object == nullptr) return std::nullopt;
  const std::optional<Scaling> scaling = ScalingOf(*object);
  if (!scaling) return std::nullopt;
  const QList<QVariant> arguments = message.arguments();
  const auto unsignedAt = [&arguments](int index) { return arguments.value(index).toUInt(); };
  const auto intAt = [&arguments](int index) { return arguments.value(index).toInt(); };

  if (Is(message, "org.a11y.atspi.Component", "GetExtents") && arguments.size() == 1) {
    const DeviceRect rect = ToDevice(*object, object->rect(), unsignedAt(0), *scaling);
    return message.createReply(QVariant::fromValue(rect));
  }
  if (Is(message, "org.a11y.atspi.Component", "GetPosition") && arguments.size() == 1) {
    const DeviceRect rect = ToDevice(*object, object->rect(), unsignedAt(0), *scaling);
    return message.createReply(QList<QVariant>{rect.x, rect.y});
  }
  if (Is(message, "org.a11y.atspi.Component", "GetSize") && arguments.isEmpty()) {
    const DeviceRect rect = ToDevice(*object, object->rect(), kScreenCoordinates, *scaling);
    return message.createReply(QList<QVariant>{rect.width, rect.height});
  }
  QAccessibleTextInterface* text = object->textInterface();
  if (text == nullptr) return std::nullopt;
  if (Is(message, "org.a11y.atspi.Text", "GetCharacterExtents") && arguments.size() == 2) {
    const QRect rect = text->characterRect(intAt(0));
    return message.createReply(Ints(ToDevice(*object, rect, unsignedAt(1), *scaling)));
  }
  if (Is(message, "org.a11y.atspi.Text", "GetRangeExtents") && arguments.size() == 3) {
    const QRect rect = RangeRect(*text, intAt(0), intAt(1));
    return message.createReply(Ints(ToDevice(*object, rect, unsignedAt(2), *scaling)));
  }
  return std::nullopt;
}

// A question about a point in device pixels, put to Qt in its own units.
void ScalePointArguments(QDBusMessage& message) {
  const bool component = Is(message, "org.a11y.atspi.Component", "Contains") ||
                         Is(message, "org.a11y.atspi.Component", "GetAccessibleAtPoint");
  const bool text = Is(message, "org.a11y.atspi.Text", "GetOffsetAtPoint");
  QList<QVariant> arguments = message.arguments();
  if ((!component && !text) || arguments.size() != 3) return;
  QAccessibleInterface* object = InterfaceAt(message.path());
  if (object == nullptr) return;
  const std::optional<Scaling> scaling = ScalingOf(*object);
  if (!scaling) return;
  const QPoint point = FromDevice(QPoint(arguments[0].toInt(), arguments[1].toInt()),
                                  arguments[2].toUInt(), *scaling);
  arguments[0] = point.x();
  arguments[1] = point.y();
  message.setArguments(arguments);
}

class AtSpiLayer final : public QDBusVirtualObject {
 public:
  explicit AtSpiLayer(QDBusVirtualObject* qtObjects)
      : QDBusVirtualObject(qtObjects), m_qtObjects(qtObjects) {}

  QString introspect(const QString& path) const override {
    return m_qtObjects ? m_qtObjects->introspect(path) : QString();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
    if (AsksForAccessibleId(message)) {
      QAccessibleInterface* object = InterfaceAt(message.path());
      const QString id =
          object != nullptr ? object->object()->property(kAccessibleIdProperty).toString() : "";
      return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(id))));
    }
#endif
    if (const std::optional<QDBusMessage> answer = ScaledAnswer(message)) {
      return connection.send(*answer);
    }
    QDBusMessage question = message;
    ScalePointArguments(question);
    return m_qtObjects && m_qtObjects->handleMessage(question, connection);
  }

 private:
  QPointer<QDBusVirtualObject> m_qtObjects;
};

void PutLayerInFront() {
  QDBusConnection connection(QString::fromLatin1(kConnectionName));
  if (!connection.isConnected()) return;
  const QString path = QString::fromLatin1(kObjectsPath);
  auto* qtObjects = qobject_cast<QDBusVirtualObject*>(connection.objectRegisteredAt(path));
  if (qtObjects == nullptr || dynamic_cast<AtSpiLayer*>(qtObjects) != nullptr) return;
  connection.unregisterObject(path);
  auto* layer = new AtSpiLayer(qtObjects);
  if (!connection.registerVirtualObject(path, layer, QDBusConnection::SubPath)) {
    delete layer;
    connection.registerVirtualObject(path, qtObjects, QDBusConnection::SubPath);
  }
}

// Qt registers its objects right after it tells its observers that
// accessibility came on, so the layer goes in on the next turn of the loop.
class BridgeWatcher final : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override {
    if (active) QTimer::singleShot(0, &PutLayerInFront);
  }
};

}  // namespace

void InstallAtSpiLayer() {
  qDBusRegisterMetaType<DeviceRect>();
  static auto* const watcher = new BridgeWatcher;
  QAccessible::installActivationObserver(watcher);
  if (QAccessible::isActive()) QTimer::singleShot(0, &PutLayerInFront);
}

}  // namespace tamberlo::framework::detail
