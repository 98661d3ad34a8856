#include "game/xml_document.h"

#include "base/data_number.h"
#include "game/load_abandon.h"
#include "game/read_file.h"
#include "game/xml_text_guard.h"
#include "platform/safe_write.h"
#include "platform/thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

std::atomic<int> gBackgroundParses{0};
std::mutex gHookLock;
std::function<void()> gBackgroundParseHook;

// A parse on a thread of its own, shared by the loading thread that waits for it and the
// parsing thread, so that either may be the last to let go of it.
struct BackgroundParse {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::string text;
    std::unique_ptr<TiXmlDocument> document = std::make_unique<TiXmlDocument>();
};

} // namespace

int XmlDocument::backgroundParsesRunning() {
    return gBackgroundParses.load();
}

void XmlDocument::setBackgroundParseHook(std::function<void()> hook) {
    const std::lock_guard<std::mutex> lock(gHookLock);
    gBackgroundParseHook = std::move(hook);
}

XmlDocument::XmlDocument(const std::string& fileName) : mDocument(std::make_unique<TiXmlDocument>()) {
    loadFile(fileName);
}

XmlDocument::XmlDocument() : mLoaded(true), mDocument(std::make_unique<TiXmlDocument>()) {
    mDocument->LinkEndChild(new TiXmlDeclaration("0.1", "UTF8", ""));
}

XmlDocument::XmlDocument(const XmlDocument& other)
    : mLoaded(other.mLoaded), mDocument(std::make_unique<TiXmlDocument>(*other.mDocument)),
      mFileName(other.mFileName) {}

XmlDocument& XmlDocument::operator=(const XmlDocument& other) {
    if (this != &other) {
        mLoaded = other.mLoaded;
        *mDocument = *other.mDocument;
        mFileName = other.mFileName;
    }
    return *this;
}

bool XmlDocument::load(const std::string& fileName) {
    return loadFile(fileName);
}

bool XmlDocument::loadFromText(std::string_view text, const std::string& fileName) {
    mFileName = fileName;
    return parse(std::string(text));
}

bool XmlDocument::loadFile(const std::string& fileName) {
    mFileName = fileName;
    if (isLoadAbandoned()) return abandon();
    std::string bytes;
    switch (readFileBytes(fileName, kMaxFileSize, bytes)) {
    case ReadFileResult::CannotOpen:
        fail("Failed to open file", 0, 0);
        return false;
    case ReadFileResult::NotRegular:
        mDocument->Clear();
        fail("Not a regular file", 0, 0);
        return false;
    case ReadFileResult::TooLarge:
        mDocument->Clear();
        fail("File too large", 0, 0);
        return false;
    case ReadFileResult::Ok:
        break;
    }
    return parse(std::move(bytes));
}

bool XmlDocument::parse(std::string text) {
    if (isLoadAbandoned()) return abandon();
    mDocument->Clear();
    mDocument->ClearError();
    prepareXmlText(text);
    const XmlScan scan = scanXmlText(text);
    if (scan.deepest > kMaxDepth) {
        fail("Elements nested too deeply", 0, 0);
        return false;
    }
    mDocument->SetValue(mFileName);
    if (!parseTree(std::move(text))) return abandon();
    if (mDocument->Error()) {
        fail(mDocument->ErrorDesc(), mDocument->ErrorRow(), mDocument->ErrorCol());
        // Whatever the parser kept before the error is not usable.
        mDocument->Clear();
        return false;
    }
    if (scan.cutInside != nullptr) {
        // The parser stops there without an error, so a cut file would read as a shorter or
        // empty one. It is malformed like any other, and the game log names it: the failure
        // line of load carries no file name.
        const std::string what = std::string("File ends inside ") + scan.cutInside;
        fail(what.c_str(), 0, 0);
        Kit::LogDataProblem("XML file \"" + mFileName + "\" not loaded: " + what);
        mDocument->Clear();
        return false;
    }
    mLoaded = true;
    return true;
}

bool XmlDocument::parseTree(std::string text) {
    if (text.size() < kBackgroundParseSize || !isLoadAbandonable()) {
        mDocument->Parse(text.c_str());
        return true;
    }
    auto job = std::make_shared<BackgroundParse>();
    job->text = std::move(text);
    job->document->SetValue(mFileName);
    std::thread parser;
    try {
        ++gBackgroundParses;
        parser = platform::StartThread([job] {
            std::function<void()> hook;
            {
                const std::lock_guard<std::mutex> lock(gHookLock);
                hook = gBackgroundParseHook;
            }
            if (hook) hook();
            job->document->Parse(job->text.c_str());
            {
                const std::lock_guard<std::mutex> lock(job->lock);
                job->done = true;
            }
            job->finished.notify_all();
            // Left behind, the tree goes here, with the last hold on the job.
            --gBackgroundParses;
        });
    } catch (const std::system_error&) {
        // No thread to be had: parsed here, as any other text.
        --gBackgroundParses;
        mDocument->Parse(job->text.c_str());
        return true;
    }
    std::unique_lock<std::mutex> lock(job->lock);
    // The quit's flag comes without a signal: looked at every few milliseconds.
    while (!job->finished.wait_for(lock, std::chrono::milliseconds(5), [&job] { return job->done; })) {
        if (isLoadAbandoned()) {
            lock.unlock();
            parser.detach();
            return false;
        }
    }
    lock.unlock();
    parser.join();
    mDocument = std::move(job->document);
    return true;
}

bool XmlDocument::abandon() {
    mDocument = std::make_unique<TiXmlDocument>();
    mLoaded = false;
    noteAbandonedRead(mFileName);
    return false;
}

void XmlDocument::fail(const char* description, int row, int column) {
    mLoaded = false;
    // The same line whichever way the file was asked for: a refusal that names no file (an
    // empty story file, say) leaves nobody able to find it.
    std::printf("ERROR <%s: %s (%d:%d)>\n", description, mFileName.c_str(), row, column);
}

XmlNode XmlDocument::child(const std::string& name) const {
    return XmlNode(TiXmlHandle(mDocument.get()), name);
}

XmlNode XmlDocument::addChild(const std::string& name) {
    TiXmlElement* added = mDocument->LinkEndChild(new TiXmlElement(name.c_str()))->ToElement();
    return XmlNode(TiXmlHandle(mDocument.get()), name, added);
}

std::string XmlDocument::toText() const {
    TiXmlPrinter printer;
    printer.SetIndent("    ");
    printer.SetLineBreak("\n");
    mDocument->Accept(&printer);
    return printer.Str();
}

bool XmlDocument::save(const std::string& fileName) {
    mFileName = fileName;
    return platform::WriteFileSafely(fileName, toText());
}
