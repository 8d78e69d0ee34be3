/*
 * mq_libmodbus_server: a libmodbus Modbus TCP server on 127.0.0.1 for tests
 * and benchmarks.
 *
 *     mq_libmodbus_server [--cpu N] [--size N] [port]
 *
 * Listens on 127.0.0.1 on the given port (default 0: a free one), prints
 * "PORT <n>" on stdout once it accepts connections, serves any number of
 * clients one request at a time, and exits when its stdin closes (or its
 * parent dies). --cpu pins it to one processor; --size sets the number of
 * entries in each table (default 1000, at most 65536).
 *
 * Initial data, addresses zero-based: coil i is on when i is odd; discrete
 * input i is on when i is a multiple of 3; holding register i holds i; input
 * register i holds 0x8000 + i. Writes change the tables. An address beyond a
 * table answers exception code 2; function codes libmodbus does not serve
 * (43, for one) answer exception code 1.
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

/* Room for a few hundred clients at once (the engine benchmark starts 200
 * executions together), both in the accept queue and in the poll set. */
#define MAX_CLIENTS 1024
#define LISTEN_BACKLOG 1024

int main(int argc, char** argv) {
    int port = 0;
    int size = 1000;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--cpu") == 0 && i + 1 < argc) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(atoi(argv[++i]), &set);
            if (sched_setaffinity(0, sizeof set, &set) != 0) {
                perror("sched_setaffinity");
            }
        } else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            size = atoi(argv[++i]);
        } else {
            port = atoi(argv[i]);
        }
    }
    if (size < 1 || size > 65536 || port < 0 || port > 65535) {
        fprintf(stderr, "usage: %s [--cpu N] [--size 1..65536] [port]\n", argv[0]);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGPIPE, SIG_IGN);

    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    modbus_mapping_t* mapping = modbus_mapping_new(size, size, size, size);
    if (ctx == NULL || mapping == NULL) {
        fprintf(stderr, "libmodbus setup failed: %s\n", modbus_strerror(errno));
        return 1;
    }
    for (int i = 0; i < size; ++i) {
        mapping->tab_bits[i] = (uint8_t)(i % 2);
        mapping->tab_input_bits[i] = (uint8_t)(i % 3 == 0);
        mapping->tab_registers[i] = (uint16_t)i;
        mapping->tab_input_registers[i] = (uint16_t)(0x8000 + i);
    }

    const int listener = modbus_tcp_listen(ctx, LISTEN_BACKLOG);
    if (listener < 0) {
        fprintf(stderr, "listen failed: %s\n", modbus_strerror(errno));
        return 1;
    }
    struct sockaddr_in address;
    socklen_t length = sizeof address;
    getsockname(listener, (struct sockaddr*)&address, &length);
    printf("PORT %d\n", ntohs(address.sin_port));
    fflush(stdout);

    /* fds[0]: stdin, fds[1]: listener, then the clients. */
    struct pollfd fds[2 + MAX_CLIENTS];
    int count = 2;
    fds[0] = (struct pollfd){STDIN_FILENO, POLLIN, 0};
    fds[1] = (struct pollfd){listener, POLLIN, 0};
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];

    for (;;) {
        if (poll(fds, (nfds_t)count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents != 0) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                break;
            }
        }
        if (fds[1].revents & POLLIN) {
            const int client = accept(listener, NULL, NULL);
            if (client >= 0) {
                if (count < 2 + MAX_CLIENTS) {
                    fds[count++] = (struct pollfd){client, POLLIN, 0};
                } else {
                    close(client);
                }
            }
        }
        for (int i = 2; i < count; ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            modbus_set_socket(ctx, fds[i].fd);
            const int received = modbus_receive(ctx, query);
            if (received > 0) {
                modbus_reply(ctx, query, received, mapping);
            } else if (received < 0) {
                close(fds[i].fd);
                fds[i] = fds[--count];
                --i;
            }
        }
    }
    close(listener);
    modbus_mapping_free(mapping);
    modbus_free(ctx);
    return 0;
}
