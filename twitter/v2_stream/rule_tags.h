// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the v2 rules of this process are tagged with, so that each process tells its own rules
// from those of another process of this machine and from those of other machines.

#include <string>

namespace twitter {

class RuleTags {
  public:
    // Tags of this process on the machine whose part of the tags is `machine`.
    explicit RuleTags(const std::string& machine);

    // What this process's rule tags begin with: "pelloran:<machine>:<random>" (each rule then
    // adds ":<n>"). Rules tagged with this machine's part and another random part were left by
    // an earlier process of this machine once no process here holds the app key's lock; rules of
    // other machines are theirs to delete.
    const std::string& ruleTag() const { return ruleTag_; }
    // "pelloran:<machine>": what the rule tags of every process of this machine begin with.
    const std::string& machineTag() const { return machineTag_; }

    // This machine's part of the rule tags: the first 8 hex digits of a SHA-256 of
    // /etc/machine-id (of the host name when there is none), so that the id itself is not shown.
    static std::string thisMachine();
    // 12 random hex digits, as a process's own part of its tags.
    static std::string randomPart();

  private:
    std::string machineTag_;
    std::string ruleTag_;
};

}  // namespace twitter
