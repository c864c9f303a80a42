/// The IP stack's configuration: IPv6 only, used through the callback API under the core lock.
#pragma once

// Threads.
#define NO_SYS 0
#define SYS_LIGHTWEIGHT_PROT 1
#define LWIP_TCPIP_CORE_LOCKING 1
#define LWIP_NETCONN 0
#define LWIP_SOCKET 0
#define TCPIP_THREAD_NAME "LwipWorker"
#define TCPIP_THREAD_STACKSIZE 2048
#define TCPIP_MBOX_SIZE 6

// Protocols. No TCP or raw end point is ever opened: TCP is here to refuse connections.
#define LWIP_IPV4 0
#define LWIP_ARP 0
#define LWIP_ETHERNET 1
#define LWIP_IPV6 1
#define LWIP_IPV6_AUTOCONFIG 1
#define LWIP_IPV6_SEND_ROUTER_SOLICIT 1
#define LWIP_IPV6_MLD 1
#define LWIP_IPV6_FRAG 1
#define LWIP_IPV6_REASS 1
#define LWIP_UDP 1
#define LWIP_TCP 1
#define LWIP_RAW 1
#define LWIP_MULTICAST_TX_OPTIONS 1
#define SO_REUSE 1
#define LWIP_NETIF_STATUS_CALLBACK 1
#define LWIP_STATS 0

// Reassembly keeps a pointer in each fragment's header, where a 64-bit one would not fit.
#define IPV6_FRAG_COPYHEADER 1

// Memory. The network decides how much of it is asked for, so the stack has fixed pools that can
// run dry; the system's heap would stop the device instead.
#define MEM_ALIGNMENT __SIZEOF_POINTER__
#define MEM_SIZE (16 * 1024)
#define PBUF_POOL_BUFSIZE 1536
#define PBUF_POOL_SIZE 16
// Unfinished datagrams can never hold the whole pool.
#define IP_REASS_MAX_PBUFS 8
// One more than the mailbox holds, for the frame that the worker is busy with.
#define MEMP_NUM_TCPIP_MSG_INPKT (TCPIP_MBOX_SIZE + 1)
#define MEMP_NUM_UDP_PCB 8
#define MEMP_NUM_RAW_PCB 1
#define MEMP_NUM_TCP_PCB 1
#define MEMP_NUM_TCP_PCB_LISTEN 1
// Four Matter groups for each of five fabrics, mDNS, and one for each of the device's addresses.
#define MEMP_NUM_MLD6_GROUP 27
// Packets that wait for a neighbour's address must leave room for the solicitation that asks for
// it.
#define MEMP_NUM_ND6_QUEUE 6
#define LWIP_IPV6_NUM_ADDRESSES 6
