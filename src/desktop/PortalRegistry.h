#pragma once

// Newer desktop portals keep a registry of programs outside a sandbox
// (org.freedesktop.host.portal.Registry): told which program a connection is, they keep the
// user's permissions for it. It must be the first thing asked of the portal on a connection;
// older portals have no registry and know such programs by nothing at all.

class QDBusConnection;
class QDBusMessage;

namespace platform {

// Asks the portal what it offers.
QDBusMessage portalIntrospection();
// Whether the answer to portalIntrospection() names the registry.
bool portalOffersRegistry(const QDBusMessage &introspection);
// Tells the registry that this is Quilma.
QDBusMessage portalRegistration();

// Both, waiting for the answers: registers where the portal keeps a registry. A refusal (a
// connection the portal knows already) changes nothing and is only logged.
void registerWithPortal(const QDBusConnection &bus, int timeoutMs);

} // namespace platform
