#include "tools/xmltv2epg/xmlsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace xmltv2epg {

namespace {

extern "C" int SourceRead(void* context, char* buf, int len)
{
    return static_cast<XmlSource*>(context)->Read(buf, len);
}

extern "C" int SourceClose(void* context)
{
    static_cast<XmlSource*>(context)->Close();
    return 0;
}

extern "C" void SourceError(void* context, xmlErrorPtr e)
{
    static_cast<XmlSource*>(context)->Report(e);
}

// libxml2's unstructured messages (its generic channel) are dropped: every
// cause comes through the structured handler too.
extern "C" void DropMessage(void*, const char*, ...) {}

std::string Trimmed(const char* msg)
{
    std::string m = msg ? msg : "";
    for (char& c : m)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    while (!m.empty() && m.back() == ' ')
        m.pop_back();
    return m;
}

}  // namespace

XmlSource::~XmlSource()
{
    if (reader_)
        xmlFreeTextReader(reader_);
    Close();
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
}

bool XmlSource::Open(const std::string& path, int options, std::string* error)
{
    path_ = path;
    xmlSetStructuredErrorFunc(this, SourceError);
    xmlSetGenericErrorFunc(this, DropMessage);
    // The system's reason for a file that cannot be read, before libxml2
    // turns it into lines of its own.
    if (path != "-") {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *error = path + ": " + strerror(errno);
            return false;
        }
        struct stat st;
        const bool folder = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        const bool empty = !folder && S_ISREG(st.st_mode) && st.st_size == 0;
        close(fd);
        if (folder || empty) {
            *error = path + (folder ? ": is a folder, not an XMLTV file" : ": empty file, not an XMLTV document");
            return false;
        }
    }
    // libxml2's own opener reads gzip and standard input; its read and
    // close calls are taken over so that what passes is seen.
    xmlParserInputBufferPtr in = xmlParserInputBufferCreateFilename(path.c_str(), XML_CHAR_ENCODING_NONE);
    if (!in || !in->readcallback) {
        const int err = errno;
        if (in)
            xmlFreeParserInputBuffer(in);
        *error = path + ": cannot be opened" + (err ? std::string(": ") + strerror(err) : std::string());
        return false;
    }
    read_ = in->readcallback;
    close_ = in->closecallback;
    context_ = in->context;
    in->closecallback = nullptr;
    in->context = nullptr;
    xmlFreeParserInputBuffer(in);
    reader_ = xmlReaderForIO(SourceRead, SourceClose, this, path.c_str(), nullptr, options);
    if (!reader_) {
        *error = path + ": cannot be read";
        return false;
    }
    xmlTextReaderSetStructuredErrorHandler(reader_, SourceError, this);
    return true;
}

int XmlSource::Read(char* buf, int len)
{
    if (!read_)
        return 0;
    errno = 0;
    const int n = read_(context_, buf, len);
    if (n < 0) {
        // Without errno the decompressor failed.
        readErrno_ = errno ? errno : -1;
        return n;
    }
    if (n == 0)
        eof_ = true;
    bytes_ += n;
    for (int i = 0; i < n; ++i) {
        if (buf[i] == '\n')
            ++line_;
        else if (!isspace(static_cast<unsigned char>(buf[i]))) {
            lastTextLine_ = line_;
            if (firstText_ < 0)
                firstText_ = static_cast<unsigned char>(buf[i]);
        }
    }
    return n;
}

void XmlSource::Close()
{
    if (close_ && context_)
        close_(context_);
    close_ = nullptr;
    context_ = nullptr;
    read_ = nullptr;
}

void XmlSource::Report(const xmlError* e)
{
    if (haveError_ || !e || e->level < XML_ERR_ERROR)
        return;
    haveError_ = true;
    errorCode_ = e->code;
    errorDomain_ = e->domain;
    errorLine_ = e->line;
    errorText_ = Trimmed(e->message);
}

std::string XmlSource::Failure() const
{
    if (readErrno_ > 0)
        return std::string("read error: ") + strerror(readErrno_);
    if (readErrno_ < 0)
        return "the compressed data is damaged or cut short";
    if (haveError_ && errorDomain_ == XML_FROM_IO)
        return "read error: " + errorText_;
    if (lastTextLine_ == 0)
        return "empty file, not an XMLTV document";
    // Markup starts with '<' (or a byte order mark).
    const bool markup = firstText_ == '<' || firstText_ == 0xEF || firstText_ == 0xFE || firstText_ == 0xFF;
    if (!markup || errorCode_ == XML_ERR_DOCUMENT_EMPTY || errorCode_ == XML_ERR_DOCUMENT_START)
        return "not an XML document";
    // The whole input was read and the parser stopped on its last line
    // with the document still open: the file ends too early.
    if (eof_ && !rootClosed_ && errorLine_ >= lastTextLine_)
        return "cut short at line " + std::to_string(lastTextLine_) + ": the document ends before its end tag";
    if (!haveError_)
        return "not a well-formed XML document";
    return "not well-formed XML at line " + std::to_string(errorLine_) + ": " + errorText_;
}

}  // namespace xmltv2epg
