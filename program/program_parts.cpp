// SPDX-License-Identifier: Apache-2.0
#include "program/program_parts.h"

#include "app/state.h"
#include "startup/keys.h"

namespace pelloran {
namespace {

void zeroCounters() {
    tweet_count = 0;
    sentimentPos = 0;
    sentimentNeu = 0;
    sentimentNeg = 0;
}

}  // namespace

ProgramParts pelloranParts() {
    const keys credentials("auth.txt");
    return {twitter::Auth(credentials.consumer_key, credentials.consumer_secret)
                .withAccessToken(credentials.access_token, credentials.access_secret)};
}

std::unique_ptr<MainWindow> buildProgramWindow(ProgramParts parts, const QString& banner) {
    auth = std::make_shared<const twitter::Auth>(std::move(parts.credentials));
    zeroCounters();
    seams() = std::move(parts.seams);
    auto window = std::make_unique<MainWindow>(banner);
    window->setWindowTitle(parts.title);
    return window;
}

}  // namespace pelloran
