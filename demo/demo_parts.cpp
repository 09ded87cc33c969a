// SPDX-License-Identifier: Apache-2.0
#include "demo/demo_parts.h"

#include <QLineEdit>
#include <memory>

#include "demo/sample/sample_accounts.h"
#include "timeline/page3.h"
#include "twitter/service_context.h"

namespace pelloran {

ProgramParts demoParts(const sample::SampleService& service) {
    ProgramParts parts{sample::SampleService::credentials()};
    const std::string url = service.baseUrl();
    const auto context = std::make_shared<twitter::ServiceContext>();
    for (twitter::ServiceOptions* options :
         {static_cast<twitter::ServiceOptions*>(&parts.seams.stream),
          static_cast<twitter::ServiceOptions*>(&parts.seams.rest)}) {
        options->v2BaseUrl = url;
        options->context = context;
    }
    parts.seams.stream.baseUrl = url;
    parts.seams.rest.baseUrl = url;
    parts.title = QString::fromUtf8(kDemoTitle);
    return parts;
}

std::string demoLine(const sample::SampleService& service) {
    std::string line = "pelloran-demo: a sample service on " + service.baseUrl() +
                       " answers in place of Twitter's, with posts of its own; Get User Tweets "
                       "knows ";
    for (const sample::SampleAccount& a : sample::sampleAccounts()) {
        line += a.account.who.username + " (" + a.about + "), ";
    }
    line += std::string(sample::kNoSuchAccount) + " (no such account)";
    return line;
}

void showSampleAccounts(MainWindow& window) {
    QString names;
    QString tip = QStringLiteral("Sample accounts:");
    for (const sample::SampleAccount& a : sample::sampleAccounts()) {
        const QString name = QString::fromStdString(a.account.who.username);
        names += name + QStringLiteral(", ");
        tip += QLatin1Char('\n') + name + QStringLiteral(": ") + QString::fromUtf8(a.about);
    }
    const QString none = QString::fromUtf8(sample::kNoSuchAccount.data(),
                                           static_cast<qsizetype>(sample::kNoSuchAccount.size()));
    names += none;
    tip += QLatin1Char('\n') + none + QStringLiteral(": no such account");
    QLineEdit* field = window.mainView()->page3()->myDestination();
    field->setPlaceholderText(names);
    field->setToolTip(tip);
}

}  // namespace pelloran
