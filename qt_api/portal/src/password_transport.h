// Where a password may travel: in the clear only to this machine. Sign-in
// sends it to the token service and an HTTP authentication challenge asks
// for it; both go over https anywhere else, so that nothing on the way can
// read it.
#pragma once

#include <QUrl>

namespace Gavlin {

// The URL's host is this machine ("localhost" or a loopback address).
bool on_this_machine(const QUrl& url);

// Over https, or over plain http to this machine.
bool password_may_travel_to(const QUrl& url);

} // namespace Gavlin
