#pragma once

#include "shell/app_gate_host.h"

#include <QWidget>

// The root's gate over a stand-in workspace (named "workspace"), as the application builds it,
// shown in `window`.
inline AppGateHost* showGateHost(AppSession& session, QWidget* window)
{
    auto* host = new AppGateHost(
        [](QWidget* parent) {
            auto* workspace = new QWidget(parent);
            workspace->setObjectName(QStringLiteral("workspace"));
            return workspace;
        },
        session, window);
    host->resize(1200, 800);
    host->show();
    return host;
}
