// The input of the XMLTV reader: libxml2's own file reading (gzip or not,
// "-" for standard input) with what passes through watched, and libxml2's
// error reports caught instead of printed, so that a document that cannot
// be read is told in one line naming the cause: no such file, no
// permission, a folder, an empty file, not XML, cut short at line N, not
// well-formed at line N.
#ifndef UDOVOR_XMLTV2EPG_XMLSOURCE_H
#define UDOVOR_XMLTV2EPG_XMLSOURCE_H

#include <libxml/xmlreader.h>

#include <string>

namespace xmltv2epg {

class XmlSource {
public:
    XmlSource() = default;
    ~XmlSource();
    XmlSource(const XmlSource&) = delete;
    XmlSource& operator=(const XmlSource&) = delete;

    // A streaming reader on path with these libxml2 options; false with
    // *error ("PATH: cause") when the file cannot be read at all.
    bool Open(const std::string& path, int options, std::string* error);
    xmlTextReaderPtr reader() const { return reader_; }

    // The reader met the root element's end, for the verdict on a failed read.
    void RootClosed() { rootClosed_ = true; }
    // Why the read failed, one line without the path.
    std::string Failure() const;

    // libxml2's hooks (public for its C callbacks).
    int Read(char* buf, int len);
    void Close();
    void Report(const xmlError* e);

private:
    std::string path_;
    xmlTextReaderPtr reader_ = nullptr;
    xmlInputReadCallback read_ = nullptr;
    xmlInputCloseCallback close_ = nullptr;
    void* context_ = nullptr;
    long bytes_ = 0;
    long line_ = 1;           // the line the next byte is on
    long lastTextLine_ = 0;   // the last line with a byte that is not white space
    int firstText_ = -1;      // the first byte that is not white space
    bool eof_ = false;
    int readErrno_ = 0;       // a failed read's errno
    bool rootClosed_ = false;
    bool haveError_ = false;
    int errorCode_ = 0, errorDomain_ = 0;
    long errorLine_ = 0;
    std::string errorText_;
};

}  // namespace xmltv2epg

#endif
