// What a person loading an XMLTV document would trip over: programmes of
// one channel that overlap.
#ifndef UDOVOR_TESTS_SUPPORT_XMLTVCHECK_H
#define UDOVOR_TESTS_SUPPORT_XMLTVCHECK_H

#include <string>
#include <vector>

struct XmltvProgramme {
    std::string channel;
    long long start = 0;  // Unix time
    long long stop = 0;   // Unix time; equal to start without a stop
};

// The programmes of a document as this project writes it (one start, stop
// and channel attribute each, "YYYYMMDDhhmmss +hhmm"). False for a start
// or stop it cannot read.
bool ReadXmltvProgrammes(const std::string& xml, std::vector<XmltvProgramme>* out);

// One line for each programme that begins before the one before it on its
// channel has ended; empty when none does.
std::string XmltvOverlaps(const std::vector<XmltvProgramme>& programmes);

#endif
