#!/usr/bin/env python3
"""Regenerates the seed corpora of the sound harnesses: our own sample files and damaged copies.

usage: make_sound_corpus.py MOD_GEN   (the built tools/sound_gen/mod_gen executable)
The Ogg seeds are the test fixtures tests/data/sound/*.ogg (made with oggenc from sines).
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def chunk(tag, body, size=None):
    return tag + struct.pack('<I', len(body) if size is None else size) + body


def riff(*chunks):
    return b'RIFF' + struct.pack('<I', 0) + b'WAVE' + b''.join(chunks)


def fmt(channels, bits, rate, tag=1):
    align = channels * bits // 8
    return chunk(b'fmt ', struct.pack('<HHIIHH', tag, channels, rate, rate * align, align, bits))


def sine(frames, channels=1):
    return b''.join(struct.pack('<' + 'h' * channels, *([int(6000 * math.sin(i / 5.0))] * channels)) for i in range(frames))


def cache(data, name, time, key=0x5A, channels=1, bits=16, rate=22050, name_length=None):
    n = len(name) if name_length is None else name_length
    dep = chunk(b'dep ', struct.pack('<H', n) + name + struct.pack('<Q', time), len(name) + 10)
    return riff(fmt(channels, bits, rate), dep, chunk(b'xor ', bytes([key])), chunk(b'data', bytes(b ^ key for b in data)))


def au(encoding, data, channels=1, rate=8000, size=None):
    return b'.snd' + struct.pack('>IIIII', 24, len(data) if size is None else size, encoding, rate, channels) + data


def damaged(data):
    """Truncated and bit-flipped copies."""
    out = {'half': data[:len(data) // 2], 'head': data[:40]}
    flipped = bytearray(data)
    for i in range(8, len(flipped), max(1, len(flipped) // 12)):
        flipped[i] ^= 0xA5
    out['flipped'] = bytes(flipped)
    return out


def write(folder, name, data):
    path = os.path.join(here, folder, 'corpus')
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), 'wb') as f:
        f.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    wavs = {
        'mono16.wav': riff(fmt(1, 16, 22050), chunk(b'data', sine(200))),
        'stereo8.wav': riff(fmt(2, 8, 11025), chunk(b'data', bytes(range(0, 256, 2)))),
        'odd_chunk.wav': riff(fmt(1, 16, 8000), chunk(b'junk', b'abc'), chunk(b'data', sine(50))),
        'float.wav': riff(fmt(1, 32, 8000, 3), chunk(b'data', bytes(32))),
        'data_too_long.wav': riff(fmt(1, 16, 8000), chunk(b'data', sine(10), 0x7FFFFFF0)),
        'cache.wav': cache(sine(100), b'sounds/door.ogg', 0),
        'cache_odd_name.wav': cache(sine(100), b'a.ogg', 0),
        'cache_long_name.wav': cache(sine(20), b'n' * 300, 0),
        'cache_name_past_chunk.wav': cache(sine(20), b'abc', 0, name_length=900),
    }
    for name, data in wavs.items():
        write('sound_wav', name, data)
    for kind, data in damaged(wavs['cache.wav']).items():
        write('sound_wav', 'cache_' + kind + '.wav', data)

    aus = {
        'mulaw.au': au(1, bytes(range(256))),
        'linear_stereo.au': au(2, bytes(range(64)), channels=2, rate=11025),
        'encoding3.au': au(3, bytes(16)),
        'size_past_end.au': au(1, bytes(16), size=0xFFFFFFF0),
        'no_channels.au': au(1, bytes(16), channels=0),
    }
    for name, data in aus.items():
        write('sound_au', name, data)
    for kind, data in damaged(aus['mulaw.au']).items():
        write('sound_au', 'mulaw_' + kind + '.au', data)

    for ogg in ('tone.ogg', 'music.ogg'):
        with open(os.path.join(root, 'tests', 'data', 'sound', ogg), 'rb') as f:
            data = f.read()
        write('sound_ogg', ogg, data)
        for kind, copy in damaged(data).items():
            write('sound_ogg', ogg[:-4] + '_' + kind + '.ogg', copy)

    with tempfile.TemporaryDirectory() as work:
        for orders in (1, 3):
            path = os.path.join(work, 'demo%d.mod' % orders)
            subprocess.run([sys.argv[1], path, str(orders)], check=True)
            with open(path, 'rb') as f:
                data = f.read()
            write('sound_module', 'demo%d.mod' % orders, data)
            if orders == 3:
                for kind, copy in damaged(data).items():
                    write('sound_module', 'demo_' + kind + '.mod', copy)


if __name__ == '__main__':
    main()
