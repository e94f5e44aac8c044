/*
    SPDX-FileCopyrightText: 2026 CorvaneEvent maintainers
    SPDX-License-Identifier: LGPL-2.1-or-later
*/

// A plugin of tst_plugins, built twice under two names (PEER_NAME), each with
// hidden visibility. It is found both as a Qt plugin (QPluginLoader) and by
// a C function (dlopen with RTLD_LOCAL).

#include "peer.h"

#include <QObject>

class PeerPlugin : public QObject, public PeerCode
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CorvanePeer_iid)
    Q_INTERFACES(CorvanePeer)

public:
    PeerPlugin()
        : PeerCode(QStringLiteral(PEER_NAME))
    {
    }
};

extern "C" Q_DECL_EXPORT CorvanePeer *corvane_peer()
{
    static PeerPlugin peer;
    return &peer;
}

#include "peer.moc"
