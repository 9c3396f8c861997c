#include "framework/detail/accessible_id_bridge.h"

#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>

#include "framework/detail/accessibility.h"
#endif

namespace tamberlo::framework::detail {

#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0)

namespace {

// Where Qt's Linux accessibility code keeps its AT-SPI objects: the name of
// its connection to the accessibility bus, and the path under which every
// accessible object is ".../<QAccessible::Id>".
constexpr char kConnectionName[] = "a11y";
constexpr char kObjectsPath[] = "/org/a11y/atspi/accessible";

bool AsksForAccessibleId(const QDBusMessage& message) {
  if (message.type() != QDBusMessage::MethodCallMessage ||
      message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
      message.member() != QLatin1String("Get")) {
    return false;
  }
  const QList<QVariant> arguments = message.arguments();
  return arguments.size() == 2 &&
         arguments[0].toString() == QLatin1String("org.a11y.atspi.Accessible") &&
         arguments[1].toString() == QLatin1String("AccessibleId");
}

// The accessible id of the object at an AT-SPI path; empty for one that has
// none (the application, Qt's inner widgets).
//   "/org/a11y/atspi/accessible/2147483651" -> "createListButton"
QString AccessibleIdAt(const QString& path) {
  const QString prefix = QLatin1String(kObjectsPath) + QLatin1Char('/');
  if (!path.startsWith(prefix)) return {};
  bool isNumber = false;
  const QAccessible::Id id = path.mid(prefix.size()).toUInt(&isNumber);
  if (!isNumber) return {};
  QAccessibleInterface* object = QAccessible::accessibleInterface(id);
  if (object == nullptr || !object->isValid() || object->object() == nullptr) return {};
  return object->object()->property(kAccessibleIdProperty).toString();
}

// Answers "AccessibleId" and passes everything else to Qt's objects.
class AccessibleIdLayer final : public QDBusVirtualObject {
 public:
  explicit AccessibleIdLayer(QDBusVirtualObject* qtObjects)
      : QDBusVirtualObject(qtObjects), m_qtObjects(qtObjects) {}

  QString introspect(const QString& path) const override {
    return m_qtObjects ? m_qtObjects->introspect(path) : QString();
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (AsksForAccessibleId(message)) {
      const QDBusVariant id(AccessibleIdAt(message.path()));
      return connection.send(message.createReply(QVariant::fromValue(id)));
    }
    return m_qtObjects && m_qtObjects->handleMessage(message, connection);
  }

 private:
  QPointer<QDBusVirtualObject> m_qtObjects;
};

void PutLayerInFront() {
  QDBusConnection connection(QString::fromLatin1(kConnectionName));
  if (!connection.isConnected()) return;
  const QString path = QString::fromLatin1(kObjectsPath);
  auto* qtObjects = qobject_cast<QDBusVirtualObject*>(connection.objectRegisteredAt(path));
  if (qtObjects == nullptr || dynamic_cast<AccessibleIdLayer*>(qtObjects) != nullptr) return;
  connection.unregisterObject(path);
  auto* layer = new AccessibleIdLayer(qtObjects);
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

void AnswerAccessibleIds() {
  static auto* const watcher = new BridgeWatcher;
  QAccessible::installActivationObserver(watcher);
  if (QAccessible::isActive()) QTimer::singleShot(0, &PutLayerInFront);
}

#else

void AnswerAccessibleIds() {}

#endif

}  // namespace tamberlo::framework::detail
