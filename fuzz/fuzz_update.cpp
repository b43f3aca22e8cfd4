// The update page and the maker's signature file: both come from whatever web server answers.
#include "FuzzKit.h"
#include "platform/UpdateInfo.h"
#include "platform/UpdateSignature.h"

using namespace velmora;

// Gives each of the four formats its own seed. The seeds carry no mark of their kind, because the
// test function below hands every input to all the parsers.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    // The tags differ in quoting, attribute order, self-closing and an escaped ampersand, so these
    // forms are there from the start.
    fuzz::WriteSeed(seeds, QStringLiteral("update.html"),
                    "<html><head><meta name=\"mxProduct\" content=\"Velmora\">\n"
                    "<meta name=mxVersion content='4.2.0.7'><meta content=\"a &amp; b\" name=\"mxAuthor\"/>\n"
                    "<meta name=\"mxDownload\" content=\"files/Velmora-4.2.zip\">\n"
                    "<meta name=\"mxRedirection\" content=\"/other.html\"></head></html>\n");
    // As minisign 0.11 writes it (-S -t "product=Velmora version=4.2 file=f.txt run=--x").
    fuzz::WriteSeed(
        seeds, QStringLiteral("release.minisig"),
        "untrusted comment: signature from minisign secret key\n"
        "RUSAYpe7Zke6em7Pj/OF7x6GB9fpUqHEHXuloacA3HmIc3lPF/"
        "vnKKNEpwt6QmZ80SLkvgOhYCm91fUMDrKeagssSnDTc3sOYQM=\n"
        "trusted comment: product=Velmora version=4.2 file=f.txt run=--x\n"
        "ZEu7L0BJwRfFAcKrd/btg/Jx4T/FX9f7AtBO5WUhkTRe9bapLT1iNUvVVLWv1s3cMqsP28Xra/moy/En2ZfYCA==\n");
    fuzz::WriteSeed(seeds, QStringLiteral("key.pub"),
                    "RWSAYpe7Zke6el0Iw8OJk0YuTEGsdKicM3RIfGtl4ag+bEJBjxRvSYcJ\n");
    // Here the run= part has a quoted argument with a space, which the comment in the signature
    // seed does not have.
    fuzz::WriteSeed(seeds, QStringLiteral("comment.txt"),
                    "product=Velmora version=4.2 file=a.zip run=-q \"x y\"");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fromRawData does not copy and adds no terminating zero, so bytes may be used only during
    // this call and only up to its size.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto page = ParseUpdatePage(bytes))
        (void)IsNewerVersion(page->version, QStringLiteral("4.1.0.101"));
    // The comment parser runs on the comment of a parsed signature and then on the raw input, so
    // it is reached even when the input is no signature.
    if (const auto signature = ParseMinisignature(bytes))
        (void)ParseTrustedComment(signature->trustedComment);
    (void)ParseTrustedComment(bytes);
    (void)ParseMinisignKey(QString::fromLatin1(bytes));
    return 0;
}
