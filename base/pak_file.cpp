/*
 * Forwards each file operation to the shared pak interface when there is one, and otherwise runs
 * the plain counterpart, mostly a C stdio call on the handle's mFile. The choice is made again on
 * every call, so creating or removing the interface while a handle is open changes which side
 * serves it.
 */
#include "base/pak_file.h"

#include <cstdio>

PakFileHandle* PakFileOpen(const std::string& name, const std::string& mode) {
    if (PakInterfaceBase* pak = FindSharedPakInterface()) return pak->Open(name, mode);
    return OpenPlainPakFile(name, mode);
}

int PakFileClose(PakFileHandle* handle) {
    if (PakInterfaceBase* pak = FindSharedPakInterface()) return pak->Close(handle);
    return ClosePlainPakFile(handle);
}

int PakFileSeek(PakFileHandle* handle, std::int32_t offset, int origin) {
    if (PakInterfaceBase* pak = FindSharedPakInterface()) return pak->Seek(handle, offset, origin);
    return std::fseek(handle->mFile, offset, origin);
}

long PakFileTell(PakFileHandle* handle) {
    if (PakInterfaceBase* pak = FindSharedPakInterface()) return pak->Tell(handle);
    return std::ftell(handle->mFile);
}

std::size_t PakFileRead(void* destination, std::size_t elementSize, std::size_t count,
                        PakFileHandle* handle) {
    if (PakInterfaceBase* pak = FindSharedPakInterface())
        return pak->Read(destination, elementSize, count, handle);
    return std::fread(destination, elementSize, count, handle->mFile);
}

int PakFileGetC(PakFileHandle* handle) {
    if (PakInterfaceBase* pak = FindSharedPakInterface()) return pak->GetChar(handle);
    return std::fgetc(handle->mFile);
}

int PakFileEof(PakFileHandle* handle) {
    if (PakInterfaceBase* pak = FindSharedPakInterface()) return pak->AtEnd(handle);
    // feof turns non-zero only after a read has run into the end; a seek to the end leaves it 0.
    return std::feof(handle->mFile);
}
