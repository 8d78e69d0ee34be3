#!/usr/bin/python3
"""A pymodbus TCP server on 127.0.0.1 for tests (Debian's pymodbus 3.0.0).

Reads one line of JSON configuration from stdin:
    {"coils": [0, 1, ...], "discreteInputs": [...], "holdingRegisters": [...],
     "inputRegisters": [...], "identification": {"0": "Vendor", "1": "Product", ...}}
Missing tables get 100 zero entries at addresses 0 to 99. Addresses are
zero-based (zero_mode): request address N reads entry N. Every unit
identifier reaches the same data.

Listens on 127.0.0.1 on a free port, prints "PORT <n>" on stdout, and exits
as soon as stdin closes (or its parent dies), so it never outlives its test.
"""
import asyncio
import ctypes
import json
import logging
import os
import signal
import sys
import threading

from pymodbus.datastore import (
    ModbusSequentialDataBlock,
    ModbusServerContext,
    ModbusSlaveContext,
)
from pymodbus.device import ModbusDeviceIdentification
from pymodbus.server.async_io import ModbusTcpServer


def die_with_parent():
    try:
        libc = ctypes.CDLL("libc.so.6", use_errno=True)
        PR_SET_PDEATHSIG = 1
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    except OSError:
        pass


def exit_when_stdin_closes():
    while sys.stdin.buffer.read(4096):
        pass
    os._exit(0)


def block(values, integer):
    values = values if values else [0] * 100
    return ModbusSequentialDataBlock(0, [int(v) if integer else bool(v) for v in values])


def main():
    die_with_parent()
    # pymodbus configures the root logger on import; its session chatter
    # (a cancelled handler per closed connection) is noise in test output.
    logging.getLogger().setLevel(logging.CRITICAL + 1)
    config = json.loads(sys.stdin.readline() or "{}")

    slave = ModbusSlaveContext(
        co=block(config.get("coils"), False),
        di=block(config.get("discreteInputs"), False),
        hr=block(config.get("holdingRegisters"), True),
        ir=block(config.get("inputRegisters"), True),
        zero_mode=True,
    )
    context = ModbusServerContext(slaves=slave, single=True)
    # As UTF-8 bytes: pymodbus 3.0 counts a text's characters, not its bytes,
    # so an object with a non-ASCII character would go out malformed.
    identity = ModbusDeviceIdentification(
        info={int(k): v.encode("utf-8") for k, v in config.get("identification", {}).items()}
    )

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = ModbusTcpServer(
        context, identity=identity, address=("127.0.0.1", 0), loop=loop
    )

    async def run():
        serving = loop.create_task(server.serve_forever())
        await server.serving
        port = server.server.sockets[0].getsockname()[1]
        print(f"PORT {port}", flush=True)
        await serving

    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    loop.run_until_complete(run())


if __name__ == "__main__":
    main()
